// vornic-read: reads one scene document (.vrsim, .360sim, .vr360) or 360 picture (.jpg, .jpeg, .png,
// .bmp) as the viewer would, on this thread, and prints one JSON line per queued record, then a
// summary line with the outcome and the package's fields (the dashboard keys redacted).
// Exit status: 0 when the read succeeds, 1 when it fails, 2 on bad usage.
#include "Data/VornicData.h"
#include "Misc/Paths.h"
#include "Readers/Vornic360ImageReader.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderPackage.h"

#include <cstdio>
#include <map>
#include <string>

namespace
{
const char* KindName(int32 Kind)
{
	static const char* const Names[] = {"Progress", "Query", "UserQuery", "SceneType", "Plain", "Actor", "BasicMaterial",
		"Texture", "Action", "Light", "BasicLight", "RenderInfo", "Docking", "VREventData", "EventResponseSystem", "Event",
		"Response", "DynamicNode", "DynamicConnection", "Note", "Grass", "GrassPart", "Kind22", "EventDiagram", "WatchVariable",
		"QuizData", "Drawing", "VoiceCommand", "MorphingTable", "SkeletonTable", "WrittenLanguage", "AIAgent", "SnapSettings"};
	return Kind >= 0 && Kind < int32(sizeof(Names) / sizeof(Names[0])) ? Names[Kind] : "Unknown";
}

std::string Quote(const FString& Text)
{
	const std::string Utf8 = TCHAR_TO_UTF8(*Text);
	std::string Out = "\"";
	for (const unsigned char Char : Utf8)
	{
		switch (Char)
		{
		case '"': Out += "\\\""; break;
		case '\\': Out += "\\\\"; break;
		case '\n': Out += "\\n"; break;
		case '\r': Out += "\\r"; break;
		case '\t': Out += "\\t"; break;
		default:
			if (Char < 0x20)
			{
				char Escaped[8];
				std::snprintf(Escaped, sizeof(Escaped), "\\u%04x", Char);
				Out += Escaped;
			}
			else
			{
				Out += char(Char);
			}
		}
	}
	return Out + "\"";
}

// A secret is shown only as whether it is set.
std::string Redacted(const FString& Secret)
{
	return Secret.IsEmpty() ? "\"\"" : "\"<redacted>\"";
}

std::string RecordLine(int32 Index, const FVornicLoadedData& Record)
{
	const int32 Kind = Record.GetType();
	std::string Line = "{\"index\":" + std::to_string(Index) + ",\"kind\":\"" + KindName(Kind) + "\"";
	if (Record.GUID.IsValid())
	{
		Line += ",\"guid\":" + Quote(Record.GUID.ToString());
	}
	if (Kind == EVornicLoadedKind::Progress)
	{
		const FVornicLoadedProgress& Progress = static_cast<const FVornicLoadedProgress&>(Record);
		Line += ",\"percent\":" + std::to_string(Progress.Percent) + ",\"title\":" + Quote(Progress.Title);
	}
	else if (Kind == EVornicLoadedKind::Actor)
	{
		const int32 ActorKind = static_cast<const FVornicLoadedActorData&>(Record).GetLoadedActorType();
		Line += ",\"actorKind\":" + std::to_string(ActorKind);
		if (ActorKind <= EVornicLoadedActorKind::GaussianSplat)
		{
			Line += ",\"name\":" + Quote(static_cast<const FVornicLoadedNodeData&>(Record).Name);
		}
	}
	else if (Kind == EVornicLoadedKind::Texture)
	{
		const FVornicLoadedTexture& Texture = static_cast<const FVornicLoadedTexture&>(Record);
		Line += ",\"file\":" + Quote(Texture.FilePath) + ",\"mips\":" + std::to_string(Texture.Mips.Num());
	}
	else if (Kind == EVornicLoadedKind::SceneType)
	{
		Line += ",\"sceneType\":" + std::to_string(static_cast<const FVornicLoadedSceneType&>(Record).SceneType);
	}
	return Line + "}";
}

std::string Bool(bool bValue)
{
	return bValue ? "true" : "false";
}

std::string SummaryLine(const IVornicReader& Reader, const FVornicReaderPackage& Package, const std::map<std::string, int>& Counts, int32 Total)
{
	std::string Line = "{\"summary\":{\"success\":" + Bool(Reader.Success()) + ",\"errorCode\":" + std::to_string(Reader.ErrorCode) +
		",\"records\":" + std::to_string(Total) + ",\"kinds\":{";
	bool bFirst = true;
	for (const auto& [Name, Count] : Counts)
	{
		Line += std::string(bFirst ? "" : ",") + "\"" + Name + "\":" + std::to_string(Count);
		bFirst = false;
	}
	Line += "},\"package\":{\"viewerOnly\":" + Bool(Package.bViewerOnly) + ",\"readOnly\":" + Bool(Package.bReadOnly) +
		",\"publisherId\":" + std::to_string(Package.PublisherID) + ",\"worldScaleFactor\":" + std::to_string(Package.WorldScaleFactor) +
		",\"noGroundNode\":" + Bool(Package.bNoGroundNode) + ",\"navigationMode\":" + std::to_string(Package.NavigationMode) +
		",\"dashboardProjectGuid\":" + Quote(Package.DashboardProjectGuid) + ",\"dashboardProjectName\":" + Quote(Package.DashboardProjectName) +
		",\"dashboardFolderGuid\":" + Quote(Package.DashboardFolderGuid) + ",\"dashboardWriteKey\":" + Redacted(Package.DashboardWriteKey) +
		",\"dashboardUploadKey\":" + Redacted(Package.DashboardUploadKey) + ",\"dashboardAttributesKey\":" + Redacted(Package.DashboardAttributesKey) +
		",\"dashboardCollectNotes\":" + Bool(Package.bDashboardCollectNotes) + ",\"locales\":" + std::to_string(Package.Locales.Num()) +
		",\"objects\":" + std::to_string(Package.Objects.Num()) + ",\"unfinished\":" + std::to_string(Package.UnfinishedRecords.Num()) + "}}}";
	return Line;
}
} // namespace

int main(int Argc, char** Argv)
{
	if (Argc != 2)
	{
		std::fprintf(stderr, "usage: vornic-read <document.vrsim | picture.jpg>\n");
		return 2;
	}
	const FString Path = UTF8_TO_TCHAR(Argv[1]);
	const FString Extension = FPaths::GetExtension(Path);
	TSharedPtr<IVornicReader> Reader;
	if (FVornicProtoSimReader::IsSupported(Extension))
	{
		Reader = MakeShared<FVornicProtoSimReader>();
	}
	else if (FVornic360ImageReader::IsSupported(Extension))
	{
		Reader = MakeShared<FVornic360ImageReader>();
	}
	else
	{
		std::fprintf(stderr, "vornic-read: not a scene document or 360 picture: %s\n", Argv[1]);
		return 2;
	}
	UVornicData::MainPackageID = 1;
	TSharedPtr<FVornicReaderPackageManager> Manager = MakeShared<FVornicReaderPackageManager>();
	Manager->Package->PackageGUID = FVornicGUID(1, FGuid::NewGuid());
	Reader->PackageManager = Manager.Get();
	FReaderInitData Init;
	Init.FilePath = FPaths::ConvertRelativePathToFull(Path);
	if (Reader->Init(Init))
	{
		Reader->ReadAsync();
	}
	std::map<std::string, int> Counts;
	int32 Index = 0;
	FVornicLoadedDataPtr Record;
	while (Manager->Package->RecordQueue.Dequeue(Record))
	{
		std::printf("%s\n", RecordLine(Index++, *Record).c_str());
		++Counts[KindName(Record->GetType())];
	}
	std::printf("%s\n", SummaryLine(*Reader, *Manager->Package, Counts, Index).c_str());
	std::fflush(stdout);
	return Reader->Success() ? 0 : 1;
}
