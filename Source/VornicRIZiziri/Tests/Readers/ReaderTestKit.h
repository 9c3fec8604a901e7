// Shared pieces of the reader tests: a private folder, documents written in protobuf text format and
// encoded by protoc, one read on the test thread with every queued record collected.
#pragma once

#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderPackage.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ReaderTest
{
namespace fs = std::filesystem;

// A folder of its own for one test, removed afterwards.
class FTempDir
{
public:
	FTempDir();
	~FTempDir();
	fs::path Path;
	FString Str() const;
	FString File(const char* Name) const;
};

// Encodes a Document in protobuf text format with protoc into the file; false when protoc fails.
bool EncodeDocument(const std::string& TextFormat, const fs::path& OutFile);
// Encodes one of the fixtures of Tests/Readers/Fixtures.
bool EncodeFixture(const char* FixtureName, const fs::path& OutFile);
std::string ReadBytes(const fs::path& File);
void WriteBytes(const fs::path& File, const std::string& Bytes);
// Runs a command line; true when it exits with 0.
bool Run(const std::string& Command);
// ImageMagick's convert.
std::string ImageMagick();

// The package GUID of the packages ZipPackage makes.
constexpr const char* PackageGuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
// Writes the package metadata (PackageGuid, Resources as the JSON entries of its resource list) into
// Folder, which holds the package's other files, and zips the folder into Zip (metadata first).
bool ZipPackage(const fs::path& Folder, const fs::path& Zip, const std::string& Resources);

constexpr int32 TestPackageID = 7;

// One read of a document (or a 360 picture) with its records in queue order.
struct FRead
{
	TSharedPtr<FVornicReaderPackageManager> Manager;
	TSharedPtr<IVornicReader> Reader;
	TArray<FVornicLoadedDataPtr> Records;

	FVornicReaderPackage& Package() const { return *Manager->Package; }
	bool Success() const { return Reader->Success(); }
	int32 ErrorCode() const { return Reader->ErrorCode; }
	// The records of a kind, and of an actor kind.
	TArray<FVornicLoadedDataPtr> OfKind(int32 Kind) const;
	template <typename T>
	TArray<TSharedPtr<T>> Actors(int32 ActorKind) const
	{
		TArray<TSharedPtr<T>> Out;
		for (const FVornicLoadedDataPtr& Record : OfKind(EVornicLoadedKind::Actor))
		{
			if (static_cast<const FVornicLoadedActorData&>(*Record).GetLoadedActorType() == ActorKind)
			{
				Out.Add(StaticCastSharedPtr<T>(Record));
			}
		}
		return Out;
	}
	// The node record of that name (or null).
	template <typename T = FVornicLoadedNodeData>
	TSharedPtr<T> Node(const FString& Name) const
	{
		for (const FVornicLoadedDataPtr& Record : OfKind(EVornicLoadedKind::Actor))
		{
			const int32 Kind = static_cast<const FVornicLoadedActorData&>(*Record).GetLoadedActorType();
			if (Kind <= EVornicLoadedActorKind::GaussianSplat && static_cast<const FVornicLoadedNodeData&>(*Record).Name == Name)
			{
				return StaticCastSharedPtr<T>(Record);
			}
		}
		return nullptr;
	}
	TArray<int32> ProgressPercents() const;
};

struct FReadOptions
{
	bool bImport = false;
	int32 SceneType = 0;
	int32 PackageID = TestPackageID;
	UVornicData* SceneData = nullptr;
};

// Reads the document file on this thread and drains the queue.
FRead ReadDocument(const FString& Path, const FReadOptions& Options = FReadOptions());
// Encodes the text and reads it from Folder/scene.vrsim.
FRead ReadText(const FTempDir& Folder, const std::string& TextFormat, const FReadOptions& Options = FReadOptions());
FRead Read360(const FString& Path);

// The document's key text of a GUID written in the fixtures.
FVornicGUID Key(const char* GuidText, int32 PackageID = TestPackageID);
} // namespace ReaderTest
