#include "ReaderTestKit.h"

#include "Data/VornicData.h"
#include "Readers/Vornic360ImageReader.h"
#include "VornicZipInside.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ReaderTest
{
FTempDir::FTempDir()
{
	std::string Pattern = (fs::temp_directory_path() / "vornic-reader-XXXXXX").string();
	if (mkdtemp(Pattern.data()) != nullptr)
	{
		Path = Pattern;
	}
}

FTempDir::~FTempDir()
{
	std::error_code Ignored;
	fs::remove_all(Path, Ignored);
}

FString FTempDir::Str() const
{
	return FString(Path.string().c_str());
}

FString FTempDir::File(const char* Name) const
{
	return FString((Path / Name).string().c_str());
}

bool Run(const std::string& Command)
{
	return std::system(Command.c_str()) == 0;
}

std::string ImageMagick()
{
	return fs::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
}

std::string ReadBytes(const fs::path& File)
{
	std::ifstream In(File, std::ios::binary);
	std::stringstream S;
	S << In.rdbuf();
	return S.str();
}

void WriteBytes(const fs::path& File, const std::string& Bytes)
{
	std::ofstream(File, std::ios::binary) << Bytes;
}

// GCC 12 warns falsely (-Warray-bounds, -Wstringop-overflow) about the strings joined here once their
// copies are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
bool ZipPackage(const fs::path& Folder, const fs::path& Zip, const std::string& Resources)
{
	WriteBytes(Folder / (std::string(PackageGuid) + ".json"),
		std::string("{\"Package\":{\"GUID\":\"") + PackageGuid + "\",\"Title\":\"Room\"},\"Resources\":[" + Resources + "]}");
	return FVornicZipInside::CreateZipFromFolder(FString(Folder.string().c_str()), FString(Zip.string().c_str()), TEXT("json"));
}
#pragma GCC diagnostic pop

// GCC 12 warns falsely (-Warray-bounds, -Wstringop-overflow) about the strings joined here once their
// copies are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
bool EncodeDocument(const std::string& TextFormat, const fs::path& OutFile)
{
	const fs::path Text = OutFile.string() + ".txtpb";
	WriteBytes(Text, TextFormat);
	const std::string Command = std::string("'") + VORNIC_PROTOC + "' --encode=VornicProtoBuf.Document -I '" + VORNIC_PROTO_DIR +
		"' Document.proto < '" + Text.string() + "' > '" + OutFile.string() + "'";
	const bool bOk = Run(Command);
	fs::remove(Text);
	return bOk;
}
#pragma GCC diagnostic pop

bool EncodeFixture(const char* FixtureName, const fs::path& OutFile)
{
	return EncodeDocument(ReadBytes(fs::path(VORNIC_TEST_DIR) / "Fixtures" / FixtureName), OutFile);
}

TArray<FVornicLoadedDataPtr> FRead::OfKind(int32 Kind) const
{
	TArray<FVornicLoadedDataPtr> Out;
	for (const FVornicLoadedDataPtr& Record : Records)
	{
		if (Record->GetType() == Kind)
		{
			Out.Add(Record);
		}
	}
	return Out;
}

TArray<int32> FRead::ProgressPercents() const
{
	TArray<int32> Out;
	for (const FVornicLoadedDataPtr& Record : OfKind(EVornicLoadedKind::Progress))
	{
		Out.Add(static_cast<const FVornicLoadedProgress&>(*Record).Percent);
	}
	return Out;
}

namespace
{
FRead Drive(TSharedPtr<IVornicReader> Reader, const FString& Path, const FReadOptions& Options)
{
	FRead Result;
	Result.Manager = MakeShared<FVornicReaderPackageManager>();
	Result.Manager->Package->PackageGUID = FVornicGUID(Options.PackageID, FGuid(0x11, 0x22, 0x33, 0x44));
	Result.Manager->bIsImportOperation = Options.bImport;
	Result.Manager->SceneData = Options.SceneData;
	Result.Reader = Reader;
	Reader->PackageManager = Result.Manager.Get();
	Reader->bIsImportOperation = Options.bImport;
	Reader->SceneType = Options.SceneType;
	FReaderInitData Init;
	Init.FilePath = Path;
	if (Reader->Init(Init))
	{
		Reader->ReadAsync();
	}
	FVornicLoadedDataPtr Record;
	while (Result.Manager->Package->RecordQueue.Dequeue(Record))
	{
		Result.Records.Add(Record);
	}
	return Result;
}
} // namespace

FRead ReadDocument(const FString& Path, const FReadOptions& Options)
{
	UVornicData::MainPackageID = TestPackageID;
	return Drive(MakeShared<FVornicProtoSimReader>(), Path, Options);
}

FRead ReadText(const FTempDir& Folder, const std::string& TextFormat, const FReadOptions& Options)
{
	const fs::path File = Folder.Path / "scene.vrsim";
	if (!EncodeDocument(TextFormat, File))
	{
		ADD_FAILURE() << "protoc could not encode the document";
	}
	return ReadDocument(FString(File.string().c_str()), Options);
}

FRead Read360(const FString& Path)
{
	UVornicData::MainPackageID = TestPackageID;
	return Drive(MakeShared<FVornic360ImageReader>(), Path, FReadOptions());
}

FVornicGUID Key(const char* GuidText, int32 PackageID)
{
	return FVornicGUID(PackageID, FString(GuidText));
}
} // namespace ReaderTest
