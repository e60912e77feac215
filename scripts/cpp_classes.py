"""The classes that the source checks read from C++ files: each class or struct defined in a file, its
bases and its body (from its brace to the matching one), with comments left out first. Forward
declarations and enums are no classes."""
import dataclasses
import re

block_comment = re.compile(r'/\*.*?\*/', re.S)
line_comment = re.compile(r'//[^\n]*')
# A class's head: an optional export macro, the name (the last part of a qualified one), final, the bases.
head = re.compile(r'^[ \t]*(?:template\s*<[^;{]*?>\s*)?(?:class|struct)\s+(?:[A-Z][A-Z0-9_]*\s+)?'
                  r'(?:\w+::)*(?!final\b)(\w+)(?:\s+final)?\s*(?::([^{;()]*))?(?=[{;])', re.M)
base_name = re.compile(r'(?:(?:public|protected|private|virtual)\s+)*(?:\w+::)*(\w+)(?:<.*>)?')

# Qt's own classes that the checks meet, each with its bases as far as they ask (items, models and the
# other QObjects among them).
QT_BASES = {
    'QQuickItem': ['QObject'], 'QQuickPaintedItem': ['QQuickItem'], 'QQuickFramebufferObject': ['QQuickItem'],
    'QQuickRhiItem': ['QQuickItem'], 'QAbstractItemModel': ['QObject'],
    'QAbstractListModel': ['QAbstractItemModel'], 'QAbstractTableModel': ['QAbstractItemModel'],
    'QAbstractProxyModel': ['QAbstractItemModel'], 'QSortFilterProxyModel': ['QAbstractProxyModel'],
    'QIdentityProxyModel': ['QAbstractProxyModel'], 'QConcatenateTablesProxyModel': ['QAbstractItemModel'],
    'QTransposeProxyModel': ['QAbstractProxyModel'], 'QStandardItemModel': ['QAbstractItemModel'],
    'QStringListModel': ['QAbstractListModel'], 'QQmlImageProviderBase': ['QObject'],
    'QQuickImageProvider': ['QQmlImageProviderBase'], 'QQuickAsyncImageProvider': ['QQuickImageProvider'],
    'QQuickImageResponse': ['QObject'], 'QWebEngineUrlSchemeHandler': ['QObject'],
    'QTimer': ['QObject'], 'QThread': ['QObject'], 'QIODevice': ['QObject'], 'QWindow': ['QObject'],
    'QQuickWindow': ['QWindow'], 'QQuickView': ['QQuickWindow'], 'QQmlEngineExtensionPlugin': ['QObject'],
}


@dataclasses.dataclass
class Class:
    name: str
    bases: list
    body: str
    line: int


def uncommented(text):
    """The text without its comments; a block comment keeps its line breaks, so line numbers hold."""
    return line_comment.sub('', block_comment.sub(lambda match: '\n' * match.group(0).count('\n'), text))


def classes(text):
    """The classes defined in a C++ text that has no comments."""
    found = []
    for match in head.finditer(text):
        brace = match.end()
        if text[brace] != '{':
            continue
        depth, end = 0, brace
        for end in range(brace, len(text)):
            depth += {'{': 1, '}': -1}.get(text[end], 0)
            if depth == 0:
                break
        bases = [name.group(1) for part in (match.group(2) or '').split(',')
                 if (name := base_name.fullmatch(part.strip()))]
        found.append(Class(match.group(1), bases, text[brace + 1:end], text.count('\n', 0, match.start(1)) + 1))
    return found


def reaches(bases, name, targets, seen=()):
    """Whether the class name is one of the targets or derives from one, through the bases map (a class
    name to its list of bases)."""
    if name in targets:
        return True
    return any(base not in seen and reaches(bases, base, targets, (*seen, name)) for base in bases.get(name, []))
