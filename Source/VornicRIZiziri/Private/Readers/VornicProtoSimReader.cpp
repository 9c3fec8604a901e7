// The scene document reader's entry: opening and parsing the document, its version gate and
// document-level fields, and the sections in their stored order.
#include "Readers/VornicProtoSimReader.h"

#include "IImageWrapperModule.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Readers/VornicDocumentWire.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"

#include "Document.pb.h"

#include <google/protobuf/io/coded_stream.h>

#include <climits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace VornicReaderConvert;

DEFINE_LOG_CATEGORY_STATIC(LogVornicReader, Log, All);

namespace
{
// The newest document version this reader knows.
constexpr int32 NewestDocumentVersion = 160005;
} // namespace

void FProtoSimReaderProgress::GetProgressInfo(int32 Step, FString& OutDetail, FString& OutTitle)
{
	struct FStepText
	{
		int32 Step;
		const TCHAR* Title;
		const TCHAR* Detail;
	};
	static const FStepText Steps[] = {
		{Reading, TEXT("Reading"), TEXT("ReadingFile")},
		{LoadingGeometry, TEXT("SceneGraph"), TEXT("LoadingGeometry")},
		{LoadingMaterialsAndTextures, TEXT("SceneGraph"), TEXT("LoadingMaterialsAndTextures")},
		{LoadingTransforms, TEXT("SceneGraph"), TEXT("LoadingTransforms")},
		{LoadingLights, TEXT("SceneGraph"), TEXT("LoadingLights")},
		{LoadingNodes, TEXT("SceneGraph"), TEXT("LoadingNodes")},
		{LoadingEnvironment, TEXT("Environment"), TEXT("LoadingEnvironment")},
		{MainAnimation, TEXT(""), TEXT("")},
		{LoadingStates, TEXT("SceneState"), TEXT("LoadingStates")},
		{LoadingSequences, TEXT("Animation"), TEXT("LoadingSequences")},
		{LoadingEvents, TEXT("VRData"), TEXT("LoadingEvents")},
		{FinishLoading, TEXT("FinishLoading"), TEXT("")},
	};
	for (const FStepText& Entry : Steps)
	{
		if (Entry.Step == Step)
		{
			OutTitle = Entry.Title;
			OutDetail = Entry.Detail;
			return;
		}
	}
}

FVornicProtoSimReader::FVornicProtoSimReader() = default;
FVornicProtoSimReader::~FVornicProtoSimReader() = default;

void FVornicProtoSimReader::SupportedExtensions(TArray<FString>& OutExtensions)
{
	OutExtensions.Add(TEXT("vrsim"));
	OutExtensions.Add(TEXT("360sim"));
	OutExtensions.Add(TEXT("vr360"));
}

bool FVornicProtoSimReader::IsSupported(const FString& Extension)
{
	TArray<FString> Extensions;
	SupportedExtensions(Extensions);
	return Extensions.ContainsByPredicate([&](const FString& Known) { return Known.Equals(Extension, ESearchCase::IgnoreCase); });
}

bool FVornicProtoSimReader::Init(const FReaderInitData& InitData)
{
	FilePath = InitData.FilePath.TrimStart();
	const int32 Separator = FilePath.FindLastCharByPredicate([](TCHAR C) { return C == TEXT('/') || C == TEXT('\\'); });
	FileDirectory = Separator != INDEX_NONE ? FilePath.Left(Separator) : FString();
	if (!bIsImportOperation)
	{
		FVornicVRPackageManager::Get().MainDocumentPath = FilePath;
	}
	// The image codecs are loaded here, on the game thread, before the read thread decodes textures.
	FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	return true;
}

namespace
{
// The bytes of a document file, mapped read-only (nothing is copied or zeroed for them).
class FMappedFile
{
public:
	explicit FMappedFile(const FString& Path)
	{
		const FTCHARToUTF8 Utf8Path(*Path);
		const int Descriptor = ::open(Utf8Path.Get(), O_RDONLY | O_CLOEXEC);
		if (Descriptor < 0)
		{
			return;
		}
		struct stat Info;
		if (::fstat(Descriptor, &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size >= 0 && Info.st_size <= INT_MAX)
		{
			Size = size_t(Info.st_size);
			bOpen = true;
			if (Size > 0)
			{
				void* Mapped = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, Descriptor, 0);
				Data = Mapped == MAP_FAILED ? nullptr : static_cast<const uint8*>(Mapped);
				bOpen = Data != nullptr;
			}
		}
		::close(Descriptor);
	}
	~FMappedFile()
	{
		if (Data)
		{
			::munmap(const_cast<uint8*>(Data), Size);
		}
	}
	FMappedFile(const FMappedFile&) = delete;
	FMappedFile& operator=(const FMappedFile&) = delete;

	bool bOpen = false;
	const uint8* Data = nullptr;
	size_t Size = 0;
};
} // namespace

void FVornicProtoSimReader::ReadAsync()
{
	{
		// A document is at most 2 GiB, as protobuf allows.
		const FMappedFile File(FilePath);
		if (!File.bOpen)
		{
			return;
		}
		SendProgressStep(FProtoSimReaderProgress::Reading);
		// The geometry tables are read from the mapped bytes; protobuf parses the rest. A document
		// that does not split is parsed whole.
		std::string Stripped;
		std::vector<VornicDocumentWire::FGraphTables> Tables;
		const bool bSplit = VornicDocumentWire::SplitDocument(File.Data, File.Size, Stripped, Tables);
		if (!bSplit)
		{
			Tables.clear();
		}
		const uint8* Bytes = bSplit ? reinterpret_cast<const uint8*>(Stripped.data()) : File.Data;
		const size_t Size = bSplit ? Stripped.size() : File.Size;
		google::protobuf::io::CodedInputStream Coded(Bytes, int(Size));
		Coded.SetTotalBytesLimit(INT_MAX);
		VornicProtoBuf::Document Document;
		if (!Document.ParseFromCodedStream(&Coded) || !Coded.ConsumedEntireMessage())
		{
			return;
		}
		DocumentWireTables = &Tables;
		bSuccess = ProcessDocument(Document);
		DocumentWireTables = nullptr;
	}
	if (bSuccess)
	{
		SendProgressStep(FProtoSimReaderProgress::FinishLoading);
	}
}

bool FVornicProtoSimReader::ProcessDocument(const VornicProtoBuf::Document& Document)
{
	Version = Document.version();
	if (Version > NewestDocumentVersion)
	{
		ErrorCode = -1;
		return false;
	}
	FVornicReaderPackage& Package = *PackageManager->Package;
	Package.bViewerOnly = Document.vieweronly() || Version < 10000;
	Package.bReadOnly = Document.readonly();
	Package.PublisherID = Document.publisherid();
	Package.DashboardProjectGuid = Text(Document.dashboardprojectguid());
	Package.DashboardProjectName = Text(Document.dashboardprojectname());
	Package.DashboardWriteKey = Text(Document.dashboardwritekey());
	Package.DashboardUploadKey = Text(Document.dashboarduploadkey());
	Package.DashboardFolderGuid = Text(Document.dashboardfolderguid());
	Package.DashboardAttributesKey = Text(Document.dashboardattributeskey());
	Package.bDashboardCollectNotes = Document.dashboardcollectnotes();
	Package.DashboardNotesVisibility = Text(Document.dashboardnotesvisibility());
	Package.DashboardNotesExcept = Text(Document.dashboardnotesexcept());
	for (const VornicProtoBuf::Locale& Locale : Document.locales())
	{
		// A later tag that differs only in case replaces the entry.
		const FString Tag = Text(Locale.localetag());
		Package.Locales.Remove(Tag);
		Package.Locales.Add(Tag, Text(Locale.localename()));
	}
	ProcessDocumentSettings(Document);
	for (int32 Index = 0; Index < Document.sections_size(); ++Index)
	{
		const VornicProtoBuf::Section& Section = Document.sections(Index);
		switch (Section.SectionData_case())
		{
		case VornicProtoBuf::Section::kScenegraph:
			GraphWireTables = DocumentWireTables && size_t(Index) < DocumentWireTables->size() && (*DocumentWireTables)[size_t(Index)].bPresent
				? &(*DocumentWireTables)[size_t(Index)]
				: nullptr;
			ProcessSceneGraph(Section.scenegraph());
			GraphWireTables = nullptr;
			break;
		case VornicProtoBuf::Section::kSceneRenderInfo:
			if (!bIsImportOperation)
			{
				SendProgressStep(FProtoSimReaderProgress::LoadingEnvironment);
				Package.RenderInfo = ProcessRenderInfo(Section.scenerenderinfo());
				PackageManager->FinishLoad(Package.RenderInfo);
			}
			break;
		case VornicProtoBuf::Section::kAnimation:
			ProcessAnimSection(Section.animation());
			break;
		case VornicProtoBuf::Section::kVRData:
			ProcessVRData(Section.vrdata());
			break;
		case VornicProtoBuf::Section::kQueries:
			for (const VornicProtoBuf::SceneNodeQuery& Query : Section.queries().scenenodequeries())
			{
				ProcessSceneNodeQuery(Query);
			}
			break;
		default:
			break;
		}
	}
	return true;
}

bool FVornicProtoSimReader::ProcessDocumentSettings(const VornicProtoBuf::Document& Document)
{
	TSharedPtr<FVornicLoadedPermissionGUISettingData> Record =
		PackageManager->CreateObjectData<FVornicLoadedPermissionGUISettingData>(FVornicGUID::InvalidGUID);
	if (Document.has_documentsettings())
	{
		const VornicProtoBuf::DocumentSettings& S = Document.documentsettings();
		FVornicPermissionGUISettingData& P = Record->Settings;
		P.bVRCatalogEnabled = !S.isvrcatalogdisabled();
		P.bVRMaterialEnabled = !S.isvrmaterialdisabled();
		P.bVREnvironmentEnabled = !S.isvrenvironmentdisabled();
		P.bVRNavigationEnabled = !S.isvrnavigationdisabled();
		P.bVRNotesEnabled = !S.isvrnotesdisabled();
		P.bVRHelpEnabled = !S.isvrhelpdisabled();
		P.bVRSearchableEnabled = !S.isvrsearchabledisabled();
		P.bVRMeasurementsEnabled = !S.isvrmeasurementsdisabled();
		P.bVRSceneBuildingEnabled = !S.isvrscenebuildingdisabled();
		P.bVRVisualOptionsEnabled = !S.isvrvisualoptionsdisabled();
		P.bVRCamerasEnabled = !S.isvrcamerasdisabled();
		P.bVRPortalEnabled = !S.isvrportaldisabled();
		P.bVRSavingEnabled = !S.isvrsavingdisabled();
		P.bVRMenuEnabled = !S.isvrmenudisabled();
		P.bTeleportGestureEnabled = !S.isteleportgesturedisabled();
		P.bTriggerGestureEnabled = !S.istriggergesturedisabled();
		P.bVRWalkingEnabled = !S.disablevrwalking();
		P.bVRStrafeEnabled = !S.disablevrstrafe();
		P.bVRTurningEnabled = !S.disablevrturning();
		P.bVRTeleportationEnabled = !S.disablevrteleportation();
		P.VRHandOpacity = Version >= 150100 ? float(S.vrhandopacity()) : 1.0f;
	}
	// Kept in the package only: the scene loader applies it after the read.
	PackageManager->Package->PermissionGUISettings = Record;
	return true;
}

void FVornicProtoSimReader::ProcessSceneGraph(const VornicProtoBuf::SceneGraph& Graph)
{
	HeldPastWorldBounds = 0;
	if (!SetupSceneGraph(Graph))
	{
		return;
	}
	SendProgressStep(FProtoSimReaderProgress::LoadingGeometry);
	ProcessSceneGraphTables(Graph);
	SendProgressStep(FProtoSimReaderProgress::LoadingMaterialsAndTextures);
	ProcessSceneGraphMaterials(Graph);
	SendProgressStep(FProtoSimReaderProgress::LoadingTransforms);
	ProcessSceneGraphTransforms(Graph);
	SendProgressStep(FProtoSimReaderProgress::LoadingLights);
	ProcessSceneGraphLights(Graph);
	SendProgressStep(FProtoSimReaderProgress::LoadingNodes);
	PreProcessSceneGraphNodes(Graph);
	ProcessSceneGraphNodes(Graph);
	NodeMatrices.Reset();
	if (HeldPastWorldBounds > 0)
	{
		UE_LOG(LogVornicReader, Warning, TEXT("%s: %d of its vertex tables, mesh files, transforms, starting place or scale reach past the world's bounds: held within them"), *FilePath,
			HeldPastWorldBounds);
	}
}

void FVornicProtoSimReader::SendProgressStep(int32 Step)
{
	FString Detail;
	FString Title;
	FProtoSimReaderProgress::GetProgressInfo(Step, Detail, Title);
	LastProgressStep = Step;
	PackageManager->SendProgress(Step, Detail, Title, 0, 0);
}

void FVornicProtoSimReader::SendProgressWithin(int32 From, int32 To, int32 Index, int32 Count)
{
	if (Count <= 0)
	{
		return;
	}
	const int32 Done = FMath::Clamp(Index + 1, 0, Count);
	// The product is taken in 64 bits: over a long list of items it would overflow 32.
	const int32 Percent = From + int32((int64(To) - From) * Done / Count);
	if (Percent == LastProgressStep)
	{
		return;
	}
	LastProgressStep = Percent;
	FString Detail;
	FString Title;
	FProtoSimReaderProgress::GetProgressInfo(From, Detail, Title);
	PackageManager->SendProgress(Percent, Detail, Title, Done, Count);
}

FString FVornicProtoSimReader::GetResourceDirectory() const
{
	return FileDirectory + TEXT("/") + FPaths::GetBaseFilename(FilePath);
}
