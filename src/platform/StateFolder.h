#pragma once
// The per-user folder for state that must outlive a run of the program (XDG_STATE_HOME, by default
// ~/.local/state), and the recovery folder in it, where unsaved work is kept.

#include <QString>

// "$XDG_STATE_HOME/vellumix/recovery" (a relative XDG_STATE_HOME counts as unset), made when it is
// missing, with its parents, for this user only (0700). A folder that is there with wider access is
// narrowed to 0700. Empty when it cannot be made or is not this user's; Error then says why, in German.
QString RecoveryFolder(QString* Error = nullptr);
