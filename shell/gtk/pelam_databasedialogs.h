// The dialogs of the database and settings commands: backup and restore
// (125), the database file choice (103), the work with two databases (113),
// the CSV export (115), the page style (104) and the graph settings (117).
// Each is a thin view over its logic in the headless shell; folder and file
// choices use GTK's native choosers, which open where Pelam_ChooserFolder
// says. GTK thread only; each runs modally over
// its parent and returns when it closes. The caller holds the request lock
// through the command lock; each dialog lets go of it while it waits for the
// user and takes it for the data work of its buttons.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "pelam_backup.h"
#include "pelam_chooserfolder.h"
#include "pelam_commandlock.h"
#include "pelam_graphoverride.h"
#include "pelam_twodatabases.h"
#include "r_a_database.h"
#include "r_binaryobjectlist.h"
#include "r_a_registry.h"
#include "r_a_stylelist.h"
#include "r_a_uihost.h"
#include "r_file.h"

// The clone for parents (128) of the list, from the program file; the
// target's parent folder is kept in the settings.
void RunCloneDialog(GtkWindow* parent, const R_BinaryObjectList& list, const std::string& programFile,
                    R_A_Registry& settings, R_A_UiHost& host, Pelam_ChooserFolder& folders);
// Backup and restore; true when a restore was tried (the start page is
// shown again then).
bool RunBackupDialog(GtkWindow* parent, Pelam_Backup& backup, Pelam_ChooserFolder& folders, Pelam_CommandLock& lock);
// The choice of the database file used from the next start.
void RunDatabaseChoiceDialog(GtkWindow* parent, const std::string& currentPath, R_A_Registry& settings,
                             R_A_UiHost& host, Pelam_ChooserFolder& folders, Pelam_CommandLock& lock);
// Moving, copying and deleting records between the two databases; the
// caller finishes the logic afterwards. A list that a page changed meanwhile
// is shown anew instead of acting on the old one.
void RunTwoDatabasesDialog(GtkWindow* parent, Pelam_TwoDatabases& databases, Pelam_ChooserFolder& folders,
                           Pelam_CommandLock& lock);
// The CSV export of chosen records; true when a file was written.
bool RunCsvExportDialog(GtkWindow* parent, R_A_Database& database, const R_File& knowledge, R_A_Registry& settings,
                        R_A_UiHost& host, Pelam_ChooserFolder& folders, Pelam_CommandLock& lock);
// The page style; true when closed by "OK" with a style chosen (and stored
// where it changed); a store that fails is said on the host.
bool RunStyleDialog(GtkWindow* parent, const R_A_StyleList& styles, int current, R_A_Registry& settings,
                    R_A_UiHost& host, Pelam_CommandLock& lock);
// The graph labels, the ones shown now ticked; true when "OK" stored a
// choice in "graphs"; a store that fails is said on the host.
bool RunGraphSettingsDialog(GtkWindow* parent, Pelam_GraphOverride::Choice shown, R_A_Registry& settings,
                            R_A_UiHost& host, Pelam_CommandLock& lock);
