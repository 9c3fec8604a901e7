// Inputs of fuzz targets whose readers take a file: one private folder per process (in memory when
// /dev/shm is there), removed at exit, into which each input is written under the name its reader
// expects. Plain C++, so that every target can use it whatever else it links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace VornicFuzz
{
// The process's folder, made on first use.
const std::string& Folder();
// Writes the bytes to Folder()/Name (replacing it) and answers the file's full path.
std::string WriteInput(const std::string& Name, const uint8_t* Data, size_t Size);
// A folder under Folder() that is empty (made afresh on each call).
std::string EmptyFolder(const std::string& Name);

// Two empty folders for one unpacking: the target folder and a folder beside it.
struct FUnpackFolders
{
	std::string Target;
	std::string Beside;
};
FUnpackFolders EmptyUnpackFolders();
// Aborts when an archive of ArchiveBytes that was unpacked into Folders.Target left a file or link
// outside it (or anything beside it), or more bytes than deflate can make of the archive's bytes
// (1032 to 1): entries that share their data, or sizes that lie.
void CheckUnpacked(const FUnpackFolders& Folders, size_t ArchiveBytes);

// Hands Each the input's lines (without their '\n'), at most MaxLines of them: the targets whose
// input is one message per line.
void ForEachLine(const uint8_t* Data, size_t Size, int MaxLines, const std::function<void(std::string_view Line)>& Each);
} // namespace VornicFuzz
