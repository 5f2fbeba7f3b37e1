#pragma once
// Where the program keeps its files.
//
// - The program folder holds the settings files, the history, language files, templates and
//   the autosave folder. It is $QEL_VZIV_HOME when that is set; otherwise the executable's own
//   folder when the user may write there (a build tree, a copy unpacked in the home folder);
//   otherwise the per-user data folder (~/.local/share/QEL_VZIV). That folder is seeded from
//   the installed program: every shipped data file (language files *.lng, word-processor
//   templates *.dot, *.dotx, *.doc, *.docx and table-head files *Head.dat) found beside the
//   executable or in <prefix>/share/qel_vziv is copied in when a file of that name is not there
//   yet, so the user's own changes are never overwritten.
// - The per-user config folder (~/.config/QEL_VZIV) stands for the system folder in which a
//   bare initialisation-file name such as "Config.ini" is found.
// - The private temporary folder (/tmp/qel_vziv-<uid>, mode 0700, owned by the user) holds
//   report pictures and report drafts.
//
// Folder names returned here always end with "/". All texts are UTF-8.
#include <string>
#include <string_view>

namespace platform::paths {

// The program folder (created when missing).
std::string ProgramDir();
// A data file the program ships (a report template, a language file): the one in the program
// folder when it has one, else the one installed beside the executable (or in
// <prefix>/share/qel_vziv). Empty when none of them is a regular file.
std::string ShippedFile(std::string_view name);
// The per-user config folder (created when missing).
std::string ConfigDir();
// The private per-user temporary folder, created on first use with mode 0700. When the usual
// name is taken by something that is not a private folder of this user, a fresh folder with a
// unique name is made instead.
std::string TempDir();

// The file an initialisation-file name means: a bare name ("Config.ini") lies in the config
// folder, a relative path with a folder ("./QEL_VZIVINFO1.ini", "lang\\en.lng") in the program
// folder, an absolute path stays where it is. "\\" separators are converted first.
std::string ResolveIniPath(std::string_view name);
// A path the program built relative to its own folder ("./Pile", "Pile\\P1.org"): converted
// and, unless it is absolute, placed in the program folder.
std::string ProgramPath(std::string_view path);

// Converts a path text built with "\\" separators to "/" separators and folds runs of
// separators into one (a trailing separator stays). A drive path such as "C:\\pic\\bitmap1.bmp"
// names a fixed folder of the program's own (report pictures); it is placed in the private
// temporary folder with the drive left out: TempDir() + "pic/bitmap1.bmp". Nothing else changes.
std::string FromWindowsPath(std::string_view text);

// Reduces a name built from data inside a file (test number, pile number) to one safe name
// within its folder: the separators "/" and "\\", control characters and DEL become "_"; the
// characters " < > : | ? * (which the file dialog takes as separators or patterns and which other
// file systems refuse) become their full-width forms (＂ ＜ ＞ ： ｜ ？ ＊); leading dots are removed
// (so the name is never "." or ".." and never hidden), and the name is cut to at most 200 bytes
// on a character boundary. An empty result becomes "_".
std::string SafeFileName(std::string_view text);

// File names are bytes. A name that is not UTF-8 (a GBK name, as an archive made on a Chinese
// Windows system unpacks here) is shown decoded as GBK; DecodedName gives that text (UTF-8
// names as they are), and OnDiskPath finds the file again from it: each part of the path that
// does not exist as written is looked for under its GBK bytes. A path found under neither is
// returned as written.
std::string DecodedName(std::string_view bytes);
std::string OnDiskPath(const std::string& path);

namespace detail {
// The choice ProgramDir() makes, apart so that it can be tried with any inputs: `homeEnv` (the
// value of $QEL_VZIV_HOME, may be empty), the executable's folder and whether the user may
// write there, and the per-user data folder (seeded from the executable's folder when chosen).
std::string ChooseProgramDir(std::string_view homeEnv, std::string_view exeDir, bool exeDirWritable,
                             std::string_view userDataDir);
} // namespace detail

} // namespace platform::paths
