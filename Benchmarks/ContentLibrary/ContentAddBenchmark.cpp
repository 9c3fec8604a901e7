// Adding a 200 MB package to the library (entry checks, unpacking into a fresh folder and the swap,
// the metadata rewrite and the library row) against extracting the same archive with minizip alone.
#include "../../Source/VornicRIZiziri/Tests/Content/ContentTestWorld.h"

#include "Managers/VornicVRPackageManager.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using VornicContentTests::FContentWorld;

namespace
{
	// The scene files' bytes before packing, 209,715,200. The throughput figures use this number,
	// leaving out the small metadata file and image.
	constexpr int64 PackageBytes = 200ll * 1024 * 1024;
	constexpr int32 SceneFiles = 8;

	// Env is the content world whose scratch folder takes the scene files and the extracted
	// output, so it has to live as long as the package is used.
	struct FBenchPackage
	{
		std::unique_ptr<FContentWorld> Env;
		FString Archive;
		FString Guid = TEXT("BENCH-ADD-1");
	};

	// Scene files of pseudo-random bytes (hardly compressible), a metadata file and an image.
	FBenchPackage& Package()
	{
		// Built at the first call and kept until the program ends. The benchmarks call Package()
		// ahead of their timed loops, so writing and packing the files is not measured.
		static FBenchPackage Made = [] {
			FBenchPackage Bench;
			Bench.Env = std::make_unique<FContentWorld>();
			TArray<TPair<FString, FString>> Entries;
			const FString Json = Bench.Env->WriteText(TEXT("bench.json"),
				FContentWorld::PackageJson(Bench.Guid, TEXT("bench-img"), TEXT("png"), TEXT("bench-img.png")));
			Entries.Add({Bench.Guid + TEXT(".json"), Json});
			Entries.Add({TEXT("bench-img.png"), Bench.Env->WriteImage(TEXT("bench-img.png"), 64, 36)});
			// The fixed seed gives the same bytes in every run, so runs compare.
			std::mt19937_64 Random(7);
			for (int32 Index = 0; Index < SceneFiles; ++Index)
			{
				const FString Path = Bench.Env->Scratch / FString::Printf(TEXT("part%d.vrsim"), Index);
				std::ofstream Out(TCHAR_TO_UTF8(*Path), std::ios::binary);
				std::vector<uint64_t> Block(1 << 16);
				// A block is 65,536 words of 8 bytes, 512 KiB, and each file's share is 25 MiB, so
				// 50 blocks fill it exactly. A share that is not a whole number of blocks would be
				// rounded up.
				for (int64 Written = 0; Written < PackageBytes / SceneFiles; Written += int64(Block.size() * sizeof(uint64_t)))
				{
					for (uint64_t& Word : Block)
					{
						Word = Random();
					}
					Out.write(reinterpret_cast<const char*>(Block.data()), std::streamsize(Block.size() * sizeof(uint64_t)));
				}
				Entries.Add({FString::Printf(TEXT("scenes/part%d.vrsim"), Index), Path});
			}
			Bench.Archive = Bench.Env->MakePackage(TEXT("bench"), Entries);
			return Bench;
		}();
		return Made;
	}

	// Every entry written under Folder with minizip's own calls.
	bool MinizipExtract(const std::string& Archive, const std::filesystem::path& Folder)
	{
		unzFile Zip = unzOpen64(Archive.c_str());
		if (Zip == nullptr)
		{
			return false;
		}
		std::vector<char> Buffer(1 << 20);
		bool bOk = unzGoToFirstFile(Zip) == UNZ_OK;
		while (bOk)
		{
			char Name[1024];
			unz_file_info64 Info;
			if (unzGetCurrentFileInfo64(Zip, &Info, Name, sizeof(Name), nullptr, 0, nullptr, 0) != UNZ_OK || unzOpenCurrentFile(Zip) != UNZ_OK)
			{
				bOk = false;
				break;
			}
			const std::filesystem::path Target = Folder / Name;
			// Entries such as "scenes/part0.vrsim" lie in a subfolder, and opening the output file
			// does not create it.
			std::filesystem::create_directories(Target.parent_path());
			std::ofstream Out(Target, std::ios::binary);
			int Read = 0;
			while ((Read = unzReadCurrentFile(Zip, Buffer.data(), unsigned(Buffer.size()))) > 0)
			{
				Out.write(Buffer.data(), Read);
			}
			unzCloseCurrentFile(Zip);
			// The read loop ends both at the entry's end (0) and on an error (negative); only here
			// are the two told apart, after the entry is closed.
			if (Read < 0)
			{
				bOk = false;
				break;
			}
			const int Next = unzGoToNextFile(Zip);
			// Running out of entries is the successful end, so bOk stays true; any other failure
			// to advance ends the loop with false.
			if (Next == UNZ_END_OF_LIST_OF_FILE)
			{
				break;
			}
			bOk = Next == UNZ_OK;
		}
		unzClose(Zip);
		return bOk;
	}
}

static void BM_MinizipExtract200MB(benchmark::State& State)
{
	FBenchPackage& Bench = Package();
	const std::filesystem::path Folder = std::filesystem::path(TCHAR_TO_UTF8(*Bench.Env->Scratch)) / "minizip-out";
	for (auto _ : State)
	{
		if (!MinizipExtract(TCHAR_TO_UTF8(*Bench.Archive), Folder))
		{
			State.SkipWithError("minizip could not extract the package");
			break;
		}
		// Removing the output is not timed, and it lets every iteration extract into a folder that
		// does not exist yet.
		State.PauseTiming();
		std::filesystem::remove_all(Folder);
		State.ResumeTiming();
	}
	State.SetBytesProcessed(State.iterations() * PackageBytes);
}

// Nothing is removed between iterations, so the second and third add the same archive, with the
// same Guid, to a library that has already taken it.
static void BM_AddPackageToLibrary200MB(benchmark::State& State)
{
	FBenchPackage& Bench = Package();
	for (auto _ : State)
	{
		const FAddContentFromVRPackageResult Result = Bench.Env->Content()->AddContentFromVRPackage_Internal(Bench.Archive, FString(), false, nullptr, false);
		if (!Result.bSuccess)
		{
			State.SkipWithError("the package was not added");
			break;
		}
	}
	State.SetBytesProcessed(State.iterations() * PackageBytes);
}

// Times the viewer's own unpacking call by itself on the archive that BM_MinizipExtract200MB
// extracts, which sets its cost apart from the rest of adding a package.
static void BM_ZipInsideExtract200MB(benchmark::State& State)
{
	FBenchPackage& Bench = Package();
	const FString Folder = Bench.Env->Scratch / TEXT("zipinside-out");
	for (auto _ : State)
	{
		FString Error;
		if (!FVornicVRPackageManager::UnpackArchive(Bench.Archive, Folder, Error))
		{
			State.SkipWithError("the archive could not be unpacked");
			break;
		}
		State.PauseTiming();
		IFileManager::Get().DeleteDirectory(*Folder, false, true);
		State.ResumeTiming();
	}
	State.SetBytesProcessed(State.iterations() * PackageBytes);
}

// The count is fixed at three because one pass already handles 200 MB; the library would otherwise
// choose the number of passes itself.
BENCHMARK(BM_ZipInsideExtract200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MinizipExtract200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddPackageToLibrary200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
