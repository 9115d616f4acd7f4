/*
 * Select and Deselect raise OnChangeSelection only when the flag really changes, so repeated calls
 * stay silent.
 */
#include "character/InventoryDB.h"

namespace Korvane {

void AbstractItemData::Select() {
    if (_isSelected) return;
    _isSelected = true;
    OnChangeSelection.Invoke(true);
}

void AbstractItemData::Deselect() {
    if (!_isSelected) return;
    _isSelected = false;
    OnChangeSelection.Invoke(false);
}

} // namespace Korvane
