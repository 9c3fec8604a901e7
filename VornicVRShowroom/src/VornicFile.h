#pragma once

// File-system operations of the showroom: the temporary folder and unique names in it, folder
// trees, file copies and renames, listings, name clean-up and the desktop's URL handler.
// Paths cross as core strings with "/" separators; nothing throws.

#include <list>
#include <map>
#include <vector>

#include "VornicFont.h"
#include "VornicString.h"

namespace Vornic
{

class CVornicFile
{
public:
	// Temporary and well-known folders.
	static CVornicString TheTempFolderName();
	static CVornicString GetTempFullFileName(CVornicString extension);
	static CVornicString CreateTempFolder();
	static CVornicString GetPublicFolder();
	static CVornicString GetUserHomeDirectory();

	// Folders.
	static CVornicString CreateFolder(CVornicString path);
	static bool DirectoryExists(CVornicString path);
	static bool IsDirectory(CVornicString path);
	static bool IsDirectoryWritable(CVornicString folder);
	static bool HaveSamePath(CVornicString first, CVornicString second);
	static void GetFoldersInDirectory(CVornicString folder, std::vector<CVornicString>& out);
	static void GetFilesInDirectory(CVornicString folder, std::vector<CVornicString>& out, bool topLevelOnly);
	static bool DirectoryCopy(CVornicString source, CVornicString destination,
		std::list<CVornicString> excludedFolders, std::list<CVornicString> excludedFiles);
	static bool DeleteDir(CVornicString path, bool onlyWhenEmpty);
	static void RemoveDir(CVornicString path, bool onlyWhenEmpty);

	// Files.
	static bool FileExists(CVornicString path);
	static bool IsFile(CVornicString path);
	static bool FileCopy(CVornicString source, CVornicString destination, bool overwrite);
	static bool FileRename(CVornicString oldPath, CVornicString newPath);
	static bool DeleteTheFile(CVornicString path);

	// Names.
	static CVornicString FixFileNameSlashes(CVornicString path, bool createFolder);
	static CVornicString FixShortFileName(CVornicString name, CVornicString replacement);
	static CVornicString AddExtensinoToFile(CVornicString name, CVornicString filter);

	// Executables, desktop and application name.
	static bool GetFFMPEGExeName(CVornicString& out);
	static CVornicString GetIndigoRenderer(bool realTime);
	static bool OpenUrl(CVornicString url);
	static void SetApplicationBaseName(CVornicString name);
	static CVornicString ApplicationBaseName();

	// System fonts: a general list of the files that 3D text can use, and a PDF list of all.
	static std::map<CVornicString, CVornicString>& FontFiles();
	static std::map<CVornicString, CVornicString>& PdfFontFiles();
	static std::map<CVornicString, CVornicFont>& FontNames();
	static std::map<CVornicString, CVornicFont>& PdfFontNames();
	static void FillSystemFonts(bool pdf);
	static void addFontToFontsList(CVornicString name, bool pdf);
	static CVornicString FontFullFileName(CVornicFont font, bool pdf, bool anyFace);
	static void ListFonts(std::vector<CVornicFont>& out);
	static void ListPDFFonts(std::vector<CVornicFont>& out);
	static CVornicFont GetFontByName(CVornicString family, bool pdf);
	// The font folders of this platform (fontconfig's: system, local and the user's own), in place
	// of the two macOS library folders.
	static std::vector<CVornicString> SystemFontFolders();
	// The first "*.ttf" file (any letter case) under the folder and its subfolders, by its path
	// below the folder in name order without regard to case; empty when there is none.
	static CVornicString FirstTrueTypeFontIn(CVornicString folder);

private:
	static CVornicString& ApplicationBaseNameStorage();
};

} // namespace Vornic
