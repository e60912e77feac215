#pragma once

#include <QString>
#include <QStringView>

// Visualisation blocks: fenced code whose language names a visualisation holds a document of its own
// (HTML, styles, script written by the agent) that the page renders in a sandboxed frame. This is the
// native half: recognising the fence, the figure that carries the source to the page, and the frame
// document the page loads.
namespace VisualisationBlocks {

// Whether the first word of a fence's info string (split at spaces and tabs, lower-cased) is one of
// "corvane-viz", "cv-viz", "viz", "visualization", "visualisation".
bool isVisualizationLanguage(QStringView fenceInfo);

// The figure's key: "<index>-<FNV-1a of the UTF-8 source, lower-case hex>" for a complete block,
// "<index>-open" while its closing fence has not arrived. The page keeps a rendered frame while the
// key stays the same.
QString visualizationKey(QStringView source, int index, bool complete);

// The figure element of one block: its key, the source as base64 of its UTF-8 bytes, the open
// marker while the block is still being written, and the skeleton with its status caption.
QString visualizationFigureHTML(QStringView source, int index, bool complete);

// The content policy every frame runs under: no network, no plugins, no frames; only inline script
// and style, and images and fonts from data (and blob) URLs.
QString frameContentPolicy();

// The document a frame loads. It starts with a doctype and the content policy, before the first
// byte of the agent's source, so no script of the source runs unconfined wherever the source puts
// it. The page's own prelude (charset, viewport, a style element with `styles`, a script element
// with `script`) follows directly after the source's first head tag, else after its first html tag;
// a source with neither becomes the body of a document whose head holds the prelude. The frame
// itself must be an iframe whose sandbox allows scripts and nothing else.
QString frameDocument(QStringView source, QStringView styles, QStringView script);

} // namespace VisualisationBlocks
