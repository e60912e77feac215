// The application's own computer-use skill, written into both agents' skill folders.
#include "skills/remote_skill_installer.h"

using namespace Qt::StringLiterals;

namespace RemoteSkillInstaller {

namespace {

// No final newline in either file.
constexpr char skillMarkdown[] = R"md(---
name: computer-use
description: Control the apps of this Linux desktop from Claude via Corvane's local Computer Use MCP tools.
---
# Computer Use

Use this skill when a task requires interacting with the desktop's apps directly.

## First-Time Setup

- The tools work once the user has turned on "Allow computer use" in Corvane's Settings. They read and operate apps through the session's accessibility bus (AT-SPI) and capture windows through the X display (X11 or Xwayland); a Wayland session without Xwayland offers no capture or input.
- When a tool reports a permission error, ask the user to turn on the accessibility bus in Corvane's Computer Use panel (Enable beside "Accessibility bus"), then retry the call. Apps started before the bus was turned on may have to be restarted before they show their accessibility tree.

## Workflow

1. Start with `list_apps` to see which apps are running and how they are named.
2. Pass an explicit `app` target on every call; never rely on whichever app happens to be frontmost.
3. Observe with `get_app_state` (accessibility tree and window screenshot) before acting, and call it again when the screenshot is missing.
4. Resolve targets by window, ancestry, role and label; treat an `element_index` as short-lived and resolve it again after the app changes.
5. Climb the capability ladder, one rung at a time: inspect the element, `perform_secondary_action`, `set_value`, semantic selection of a child, `click` by `element_index`, `click` by point, and only then `post_app_key_event`.
6. Enter text with `set_value` on settable elements; never use `type_text` or global shortcuts for it, and use `press_key` only for Enter or Return.
7. Move the fake cursor to the target before an action; never move the user's real pointer.
8. Verify the result with a fresh `get_app_state` before trying any further fallback.
9. Keep launching, unhiding, activating and focusing an app apart; do one only when the task needs it.
10. Let a tool start an app that is not running (it starts only an installed app's own launcher entry, by its id or name, without activating it), or ask the user to bring the app forward.
11. Keep progress updates terse and specific to the app being operated.

## Browser Omnibox Playbook

1. Resolve the address field semantically (its role and label), not by position.
2. Write the address or the query into it with `set_value`.
3. Read the app state again to see the suggestions that appeared.
4. Commit with `perform_secondary_action` on the field or by choosing a suggestion.
5. If that does not navigate, fall back to `post_app_key_event` with `return` for that app.
6. Open an address directly only as a last resort, and only after asking the user.

## Safety

- Ask before any action that is visible to others or destructive (sending, posting, deleting, purchasing).
- Never move or click the user's real pointer.
- Do not force an app to activate or unhide.
- Keep tasks that only observe in the background.
- Send no global keyboard input to a background app: `press_key` is global, while `post_app_key_event` is scoped to one app and allowed only after semantic attempts have failed.
- Do not activate apps through scripts or other programs unless the user asks for it.
- Drag only on surfaces that have been validated for dragging.
- Inject no mouse events except on explicitly supported spatial surfaces (point clicks in Chess while it is frontmost).
- Stop and ask the user when only foreground interaction could finish the task.
- Prefer the computer-use tools over scripting an app by other means.)md";

constexpr char interfaceYaml[] = R"yaml(interface:
  display_name: "Computer Use"
  short_description: "Control this Linux desktop's apps via Corvane's local Computer Use MCP server.")yaml";

} // namespace

QList<DownloadedSkillFile> localComputerUseSkillFiles()
{
    return {
        { u"SKILL.md"_s, QByteArray(skillMarkdown) },
        { u"agents/openai.yaml"_s, QByteArray(interfaceYaml) },
    };
}

} // namespace RemoteSkillInstaller
