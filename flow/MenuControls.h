#pragma once
// Small helpers the menu screens share: lock and unlock a button, show a
// button's lock icon, switch its highlight animator, and read a stored index
// that must name an entry of a list.
#include <cstddef>

namespace eng { class SceneObject; }

namespace flow {

/// `value` if it indexes a list of `size` entries, else the nearest valid index, with one log
/// line naming `what`.  0 for an empty list.
int ValidIndex(int value, size_t size, const char* what);

/// A button that takes touches (its image is a touch target, its button interactable) or not.
void SetTouchable(eng::SceneObject* button, bool on);
/// Shows or hides the child at `index` (a button's lock icon); nothing when it has no such child.
void SetChildShown(eng::SceneObject* button, size_t index, bool shown);
/// Enables or disables the highlight animator on a button, and shows its "Glow" child with it.
void SetHighlight(eng::SceneObject* button, bool on);
/// Whether a button's highlight animator is enabled (false without one).
bool HighlightOn(const eng::SceneObject* button);

} // namespace flow
