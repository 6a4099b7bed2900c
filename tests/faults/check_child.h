#pragma once

namespace tess {

// One mail check cycle in a process of its own, so that a test can kill it at any moment or run it
// in a mount namespace of its own: the real mail check window with the real POP3 control, the
// real settings file and the real mail folder; only the dialogs, launcher and keyring are fakes.
//   PROGRAM --check-child APP_FOLDER SETTINGS_FILE PASSWORD
// The server, port, user and certificate come from the settings file, as in the program. Prints
// "MESSAGE <text>" for every message box and "CYCLE-END" when the window has closed and the
// connection has ended. Returns the exit status.
int RunCheckChild(int argc, char** argv);

// Writes and reads settings the way the programs do, for SECONDS, under keys of its own
// ("Hammer<ID>") and in one section all hammers share; prints "ERROR <text>" for every failed
// call and "LAST <key> <value>" for the final value of each own key.
//   PROGRAM --hammer-child SETTINGS_FILE ID SECONDS
int RunHammerChild(int argc, char** argv);

}  // namespace tess
