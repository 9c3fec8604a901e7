// The read's package (its object store, record queue, texture cache and document-level results) and
// the package manager through which the read thread creates, finishes and keys records. Everything
// except the record queue belongs to the read thread while the read runs; the game thread reads the
// other fields only after the read has ended.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "Readers/VornicLoadedAnimation.h"
#include "Readers/VornicLoadedData.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Readers/VornicLoadedNodes.h"

class AVornicVRCamera;
class UVornicData;

class VORNICRIZIZIRI_API FVornicReaderPackage
{
public:
	// Every record made under a valid key, by key.
	TMap<FVornicGUID, FVornicLoadedDataPtr> Objects;
	// Records made and not yet finished, by identity.
	TSet<FVornicLoadedDataPtr> UnfinishedRecords;
	FVornicRecordQueue RecordQueue;
	// The texture cache; a null entry marks a file that failed in this read. Keys ignore case.
	TMap<FString, FVornicLoadedTexturePtr> Textures;
	// The key of the receiving document node; its package id is the read's.
	FVornicGUID PackageGUID;

	// Scene settings of the scene graph.
	float WorldScaleFactor = 1.0f;
	float SceneLightsPowerFactor = 1.0f;
	int32 UnitsLabel = 0;
	bool bNoGroundNode = true;
	bool bHasStartingView = false;
	bool bEnableVRFlying = false;
	bool bDisableVRFlyingCollision = false;
	bool bAccuratePhysics = false;
	bool bUseOldStandaloneLighting = false;
	bool bMultipleLightsOnStandaloneDevices = false;
	FVector StartingDirection = FVector::ZeroVector;
	FVector StartingPosition = FVector::ZeroVector;
	float PlayerCameraFOV = 0.0f;
	int32 NavigationMode = -1;
	// The first VR camera with a 360 image that carries "360Start"; set by the game thread while it
	// builds the scene.
	AVornicVRCamera* StartCamera360 = nullptr;

	// Document fields. The dashboard keys are secrets: never logged.
	bool bViewerOnly = false;
	bool bReadOnly = false;
	int32 PublisherID = 0;
	FString DashboardProjectGuid;
	FString DashboardProjectName;
	FString DashboardWriteKey;
	FString DashboardUploadKey;
	FString DashboardFolderGuid;
	FString DashboardAttributesKey;
	bool bDashboardCollectNotes = false;
	FString DashboardNotesVisibility;
	FString DashboardNotesExcept;

	TSharedPtr<FVornicLoadedRenderInfo> RenderInfo;
	TSharedPtr<FVornicLoadedPermissionGUISettingData> PermissionGUISettings;
	TArray<FString> CatalogURLs;
	TSharedPtr<FVornicLoadedAnimSeq> MainAnimation;
	TSharedPtr<FVornicLoadedSceneState> InitialSceneState;
	TArray<TPair<FVornicGUID, FString>> SceneStateGroups;
	// Locale tag (ignoring case) to locale name.
	TMap<FString, FString> Locales;
};

class VORNICRIZIZIRI_API FVornicReaderPackageManager
{
public:
	explicit FVornicReaderPackageManager(TSharedPtr<FVornicReaderPackage> InPackage = MakeShared<FVornicReaderPackage>());

	// Creation templates: a new record (and for CreateVornicObject its plain data object in a read
	// reference), entered under a valid key in the object map (replacing) and in the unfinished set.
	template <typename T>
	TSharedPtr<T> CreateObjectData(const FVornicGUID& Key)
	{
		TSharedPtr<T> Record = MakeShared<T>();
		Register(Record, Key);
		return Record;
	}
	template <typename T>
	TSharedPtr<T> CreateActorData(const FVornicGUID& Key)
	{
		return CreateObjectData<T>(Key);
	}
	template <typename T, typename R>
	T* CreateVornicObject(const FVornicGUID& Key, TSharedPtr<R>& OutRecord)
	{
		OutRecord = MakeShared<R>();
		T* Object = new T();
		OutRecord->Reference = MakeShared<FVornicReadReference>(Object);
		Register(OutRecord, Key);
		return Object;
	}
	// Actions are never keyed; each draws the next action id.
	template <typename T>
	TSharedPtr<T> CreateVornicActionData()
	{
		TSharedPtr<T> Record = MakeShared<T>();
		Record->ActionID = ++ActionCounter;
		Record->bResponseAction = false;
		Package->UnfinishedRecords.Add(Record);
		return Record;
	}

	// The record is complete: out of the unfinished set and onto the queue.
	void FinishLoad(const FVornicLoadedDataPtr& Record);
	// Forgets a record that will not be finished (and the object-map entry under its key when that
	// entry is this record).
	void RemoveUnfinished(const FVornicLoadedDataPtr& Record);
	// The record made under Key when it is a T; null for an unknown key and for a record of another
	// kind (a key names whatever the document registered under it last).
	template <typename T = FVornicLoadedData>
	TSharedPtr<T> MapEntity(const FVornicGUID& Key) const
	{
		return CastEntity<T>(FindRecord(Key));
	}
	// The read reference under Key when its object is a T; null for an unknown key and for an
	// object of another kind, which the reader then treats as a missing key.
	template <typename T>
	FVornicReadReferencePtr MapReferenceEntity(const FVornicGUID& Key) const
	{
		const FVornicLoadedDataPtr Found = FindRecord(Key);
		return Found && Found->Reference && Found->Reference->Is<T>() ? Found->Reference : FVornicReadReferencePtr();
	}

	// A fresh key of this read's package.
	FVornicGUID GenGuid() const;
	// The key a GUID text names; the invalid key for an empty text, a zero GUID for an unparsable one.
	FVornicGUID CreateGuid(const FString& Text) const;
	// On imports, renames a unique name to a new GUID text, the same one for every letter case.
	void RemapUniName(FString& Name);

	// Queues a scene type record.
	void ApplySceneType(int32 SceneType);
	// Makes and queues one progress record.
	void SendProgress(int32 Percent, const FString& Detail, const FString& Title, int32 ItemIndex, int32 ItemCount);
	// Makes and queues the document node record with its transform under a fresh key.
	TSharedPtr<FVornicLoadedDocumentNode> ApplyDocumentNodeData(const FMatrix& Matrix);

	// The texture services of the read (read thread): the cache with reuse of textures the scene data
	// holds, 2D textures with CPU mips, and six PNG faces as one cube.
	bool GetTexture(const FString& Path, FVornicLoadedTexturePtr& OutTexture);
	FVornicLoadedTexturePtr LoadOrGetTexture(const FString& BaseDir, const FString& Path, bool bLinear, bool bMips, bool bOpacity);
	FVornicLoadedTexturePtr LoadOrGetTextureCube(const TArray<FString>& Files, bool bLinear);
	static bool ReadTextureFromFile(const FString& Path, FVornicLoadedTexture* Texture, bool bMips);
	static bool ReadTextureCubeFromFile(const TArray<FString>& Files, FVornicLoadedTexture* Texture);
	static void GenerateMipmaps(TArray<FTexture2DMipMap>& Mips);

	// A path a document names, kept inside Base: a relative path is joined to it after normalising
	// (backslashes become slashes, "." parts go); an empty or absolute path, a ".." part or a control
	// character gives false, with one log line for a refused one.
	static bool ResolveInside(const FString& Base, const FString& Relative, FString& OutPath);

	// A scene variable shared by every package: its name's first part before an underscore is "global".
	static bool IsGlobalVar(const FString& Name);

	int32 GetPackageID() const { return Package->PackageGUID.PackageID; }

	TSharedPtr<FVornicReaderPackage> Package;
	bool bIsImportOperation = false;
	TMap<FString, FString> UniNameRemap;
	UVornicData* SceneData = nullptr;
	int32 ActionCounter = 0;

private:
	FVornicLoadedDataPtr FindRecord(const FVornicGUID& Key) const;
	// The cached record of Key, or a new one of that kind that Decode fills (null when it fails).
	FVornicLoadedTexturePtr LoadOrGetTextureRecord(const FString& Key, int32 Kind, bool bLinear, bool bOpacity, TFunctionRef<bool(FVornicLoadedTexture*)> Decode);
	void Register(const FVornicLoadedDataPtr& Record, const FVornicGUID& Key);
};

// The scene type of a stored SceneGraphType number: 1 (360) for 1, 0 (3D) otherwise.
inline int32 ToSceneType(int32 StoredType)
{
	return StoredType == 1 ? 1 : 0;
}
