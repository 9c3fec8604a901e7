/*
 * Gives fuzz targets scratch space on disk and checks what an unpacking left there. Every path
 * handed out lies under Folder(), whose static FFolder is made by the first call and removed at
 * normal exit; an abort leaves it behind. An unpacking target calls EmptyUnpackFolders, unpacks
 * into Target, then passes the same pair to CheckUnpacked, which aborts on a bad result.
 */
#include "FuzzFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace VornicFuzz
{
namespace
{
struct FFolder
{
	FFolder()
	{
		const std::string Base = std::filesystem::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0
			? "/dev/shm"
			: std::filesystem::temp_directory_path().string();
		std::string Pattern = Base + "/vornic-fuzz-XXXXXX";
		// mkdtemp fills in the X's in place, so Pattern holds the real path only after this call.
		if (mkdtemp(Pattern.data()) == nullptr)
		{
			std::perror("vornic-fuzz: mkdtemp");
			std::abort();
		}
		Path = Pattern;
	}
	~FFolder()
	{
		std::error_code Ignored;
		std::filesystem::remove_all(Path, Ignored);
	}
	std::string Path;
};
} // namespace

const std::string& Folder()
{
	static const FFolder Made;
	return Made.Path;
}

std::string WriteInput(const std::string& Name, const uint8_t* Data, size_t Size)
{
	const std::string Path = Folder() + "/" + Name;
	std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
	Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
	Out.close();
	// Tested after close, which flushes the buffer: a full disk may show only there.
	if (!Out)
	{
		std::fprintf(stderr, "vornic-fuzz: cannot write %s\n", Path.c_str());
		std::abort();
	}
	return Path;
}

std::string EmptyFolder(const std::string& Name)
{
	const std::string Path = Folder() + "/" + Name;
	std::error_code Ignored;
	std::filesystem::remove_all(Path, Ignored);
	std::filesystem::create_directories(Path);
	return Path;
}

FUnpackFolders EmptyUnpackFolders()
{
	const std::string Parent = EmptyFolder("unpack");
	FUnpackFolders Folders{Parent + "/target", Parent + "/beside"};
	std::filesystem::create_directories(Folders.Target);
	std::filesystem::create_directories(Folders.Beside);
	return Folders;
}

void CheckUnpacked(const FUnpackFolders& Folders, size_t ArchiveBytes)
{
	namespace fs = std::filesystem;
	const auto Fail = [](const char* What, const std::string& Detail) {
		std::fprintf(stderr, "%s: %s\n", What, Detail.c_str());
		std::abort();
	};
	// The closing slash keeps a sibling such as unpack/target2 from passing as a prefix match of
	// unpack/target.
	const std::string Root = fs::weakly_canonical(Folders.Target).string() + "/";
	uintmax_t Unpacked = 0;
	for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Folders.Target))
	{
		const std::string Real = fs::weakly_canonical(Entry.path()).string();
		if (Entry.is_symlink() || Real.compare(0, Root.size(), Root) != 0)
		{
			Fail("an unpacked entry leads outside its folder", Entry.path().string());
		}
		if (Entry.is_regular_file())
		{
			Unpacked += Entry.file_size();
		}
	}
	if (!fs::is_empty(Folders.Beside))
	{
		Fail("unpacking wrote beside its folder", Folders.Beside);
	}
	constexpr uintmax_t MaxInflation = 1032;
	// The spare 4096 bytes give tiny archives some room: 100 bytes may unpack to 1032 * 100 + 4096
	// = 107296.
	if (Unpacked > MaxInflation * ArchiveBytes + 4096)
	{
		Fail("the unpacked files hold more than the archive's bytes can make", std::to_string(Unpacked) + " bytes");
	}
}

void ForEachLine(const uint8_t* Data, size_t Size, int MaxLines, const std::function<void(std::string_view Line)>& Each)
{
	const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
	size_t Start = 0;
	for (int Count = 0; Start < Size && Count < MaxLines; ++Count)
	{
		// A last line without '\n' makes find return npos, which min turns into Size. The input
		// "a\n\nb" gives "a", an empty line and "b".
		const size_t End = std::min(Text.find('\n', Start), Size);
		Each(Text.substr(Start, End - Start));
		Start = End + 1;
	}
}
} // namespace VornicFuzz
