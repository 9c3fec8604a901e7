// The system's zip library (minizip) held to a checked directory: it opens only an archive whose
// directory passed ZipDirectory::ReadFile and counts the same entries, and an entry only where the
// checked record says its data lies and when it inflates within MaxInflatedSize, so that what the
// library reads is what was checked. Header-only, for the readers that link minizip.
#pragma once

#include "ZipDirectory/ZipDirectory.h"

#include <unzip.h>

namespace ZipDirectory
{
	// The archive at Path opened after its directory passed; nullptr when refused (OutVerdict says
	// why: Damaged when the library finds other entries than the directory holds).
	inline unzFile OpenChecked(const std::string& Path, FDirectory& OutDirectory, EResult& OutVerdict, const FBounds& Bounds = FBounds())
	{
		OutVerdict = ReadFile(Path, OutDirectory, Bounds);
		if (OutVerdict != EResult::Ok)
		{
			return nullptr;
		}
		unzFile File = unzOpen64(Path.c_str());
		unz_global_info64 Global{};
		if (File && (unzGetGlobalInfo64(File, &Global) != UNZ_OK || Global.number_entry != OutDirectory.Entries.size()))
		{
			unzClose(File);
			File = nullptr;
			OutVerdict = EResult::Damaged;
		}
		return File;
	}

	// Opens the library's current entry (bRaw: its stored bytes) when it is Entry as checked, within
	// the bounds its directory was read with.
	inline bool OpenCheckedEntry(unzFile File, const FEntry& Entry, bool bRaw, int* OutMethod = nullptr, const FBounds& Bounds = FBounds())
	{
		int Method = 0;
		int Level = 0;
		if (Entry.UncompressedSize > MaxInflatedSize(Entry.CompressedSize, Bounds) || unzOpenCurrentFile2(File, &Method, &Level, bRaw ? 1 : 0) != UNZ_OK)
		{
			return false;
		}
		if (unzGetCurrentFileZStreamPos64(File) != Entry.DataOffset)
		{
			unzCloseCurrentFile(File);
			return false;
		}
		if (OutMethod)
		{
			*OutMethod = Method;
		}
		return true;
	}
}
