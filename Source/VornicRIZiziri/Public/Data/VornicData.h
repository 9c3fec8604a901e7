// The per-world scene data: the opened packages indexed by package id, network entities waiting
// for their package, and the derivation of keys for run-time copies.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Data/VornicPackage.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicRIZiziriTypes.h"
#include "HAL/CriticalSection.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "VornicData.generated.h"

class AVornicController;
class AVornicVariableWriterNode;
class UMaterialInterface;
class UTexture;
class UTexture2D;
class UTextureLightProfile;
class UVornicNote;
class UWorld;

// An image file decoded into a texture, kept by its path.
struct FExternalImagesData
{
	FString Name;
	UTexture2D* Texture = nullptr;
	bool HasAlpha = false;
};

// Network entities waiting for their package, by package id. The game instance owns the map so that
// it outlives a scene data object; the scene data takes a shared reference to it.
class AVornicGrassGenerator;
class UVornicCatalogItem;

using FVornicPendingNetEntities = TMap<int32, TArray<FVornicEntityRef>>;

// The answer to a named key: whether it was found, its secret and its service's base URL.
using FVornicKeyAnswer = TFunction<void(bool bOk, const FString& Secret, const FString& BaseUrl)>;
// Announces a node anchored under an anchor name (with the anchor transform) or unanchored.
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicNodeAnchored, const FString&, AVornicTransformNode*, const FTransform&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicNodeUnanchored, const FString&, AVornicTransformNode*);

UCLASS()
class VORNICRIZIZIRI_API UVornicData : public UObject
{
	GENERATED_BODY()

public:
	// The package id of the scene's main (first-loaded) package.
	static int32 MainPackageID;

	// Creates the package of that id (the list grows as needed) and registers the network entities
	// that waited for it. Null for a negative id or an id already in use.
	UVornicPackage* AddPackage(int32 PackageID);
	// Removes the package: its slot becomes empty, the other packages keep their ids.
	void RemovePackage(int32 PackageID);
	// The package of that id; null when out of range, empty or being destroyed.
	UVornicPackage* GetPackage(int32 PackageID) const;
	void ListValidPackages(TArray<UVornicPackage*>& Out) const;
	int32 GetNumPackageSlots() const { return Packages.Num(); }

	// The plain data object of the key when it is a T, else null (an unknown key or another kind).
	template <typename T>
	TSharedPtr<T> GetVornicObjectEntity(const FVornicGUID& Key) const
	{
		const FVornicEntityRef* Ref = FindRef(Key);
		return Ref ? CastEntity<T>(Ref->GetObject()) : TSharedPtr<T>();
	}

	// Registers a replicated entity with the package of its key, or parks it until that package exists.
	void AddNetEntity(IVornicEntity* Entity);
	void SetPendingNetEntities(const TSharedPtr<FVornicPendingNetEntities>& InPending) { PendingNetEntities = InPending; }
	const TSharedPtr<FVornicPendingNetEntities>& GetPendingNetEntities() const { return PendingNetEntities; }

	// Keys of run-time copies: a pre-assigned derivation first, else a new key (random when
	// derivation is off or the source is zero, else derived from the source and a per-source counter,
	// skipping keys that a package already holds). An active collector records (source, derived).
	FGuid DeriveGuid(const FGuid& Source);
	// Tries the derived keys after the source's counter (up to 10000 ahead); stops at the first that
	// no package holds; a held candidate that Test accepts advances the counter and is returned.
	TOptional<FGuid> AdoptDerivedGuid(const FGuid& Source, TFunctionRef<bool(const FGuid&)> Test);
	void PreassignDerivedGuid(const FGuid& Source, const FGuid& Derived) { PreassignedDerivations.Add(Source, Derived); }
	void SetDerivationEnabled(bool bEnabled) { bUseRandomGuids = !bEnabled; }
	TArray<TPair<FGuid, FGuid>>* DerivationCollector = nullptr;
	// The derived key of (source, counter value).
	static FGuid DerivedGuidOf(const FGuid& Source, int32 Counter);

	// Keys of the nodes that DeleteNode removed.
	TSet<FVornicGUID> DeletedNodeGuids;

	// Scene contents the game state uses when a scene opens ----------------------------------------
	TArray<AVornicGrassGenerator*> GetAllGrassGenerators() const;
	void AddGrassGenerator(AVornicGrassGenerator* Generator);
	// The catalogs root item (made on first use, owned by the store).
	UVornicCatalogItem* GetCatalogsRootNode();
	// Appends each item, in order, to the children of the catalogs root.
	void SetAllCatalogs(const TArray<UVornicCatalogItem*>& Items);
	void SetRootHelpCatalogs(UVornicCatalogItem* Item) { RootHelpCatalog = Item; }
	UVornicCatalogItem* GetRootHelpCatalogs() const { return RootHelpCatalog; }
	// Catalog completion: a live item becomes the help-catalog root; code and parent are not used.
	void ReplaceHelpRootNode(int32 ResultCode, UVornicCatalogItem* Item, UVornicCatalogItem* Parent);
	void AddVoiceCommand(const FVornicVoiceCommand& Command) { VoiceCommands.Add(Command); }
	// A copy of the first command with that identity, or an empty command.
	FVornicVoiceCommand GetCommandWithGuid(const FVornicGUID& Guid) const;
	int32 GetPublisherID() const { return PublisherID; }
	void SetPublisherID(int32 InPublisherID) { PublisherID = InPublisherID; }
	UPROPERTY()
	UVornicCatalogItem* CatalogsRootNode = nullptr;
	UPROPERTY()
	UVornicCatalogItem* RootHelpCatalog = nullptr;
	TArray<TWeakObjectPtr<AVornicGrassGenerator>> GrassGenerators;
	TArray<FVornicVoiceCommand> VoiceCommands;
	int32 PublisherID = -1;

	// The opened scene's nodes, in the order the reader built them.
	UPROPERTY()
	TArray<AVornicTransformNode*> SceneNodes;

	// Packages and entities -------------------------------------------------------------------
	// Creates the package of that id in its slot (the existing one when the slot is in use).
	UVornicPackage* CreateNewPackage(int32 PackageID);
	// Clears the package's slot; the list keeps its length.
	void DestroyPackage(int32 PackageID) { RemovePackage(PackageID); }
	// The next free package id: the current length of the package list.
	int32 GetNewPackageID() const { return Packages.Num(); }
	const TArray<UVornicPackage*>& GetPackages() const { return Packages; }
	// The reference registered under the key in the package its id names, null when unknown.
	FVornicEntityRef* GetEntityRef(const FVornicGUID& Key) const;
	// The live engine object of the key when it is a T (or a subclass), else null.
	template <typename T>
	T* GetUObjectEntity(const FVornicGUID& Key) const
	{
		const FVornicEntityRef* Ref = FindRef(Key);
		return Ref ? Cast<T>(Ref->GetUObject()) : nullptr;
	}
	// The transform nodes of every package registered under the name (ignoring case), in package
	// order; when some are spelled exactly like Name, only those. Empty for an empty name.
	TArray<AVornicTransformNode*> GetUObjectEntitiesByName(const FString& Name) const;
	// Registers a replicated entity with the package of its key, or parks it in the game instance's
	// list when the world has no scene data or the package does not exist yet.
	static void StaticAddNetEntity(UWorld* World, IVornicEntity* Entity);
	// True when the main package's document was read on this machine.
	bool IsMainPackageLoaded() const;

	// Key derivation ------------------------------------------------------------------------------
	// 32-bit FNV-1a over the low byte of each character.
	static uint32 Fnv1a32(const FString& Text);
	// A GUID that depends only on (Base, Salt): word i is the hash of "i|" + base + "#" + salt.
	static FGuid DerivedGuid(const FGuid& Base, const FString& Salt);
	// The next derived GUID of Source (random while bUseRandomGuids is set or Source is zero).
	FGuid DeriveNewGuid(const FGuid& Source);
	// While set, DeriveNewGuid makes random GUIDs.
	bool bUseRandomGuids = false;
	// Per source GUID: how many GUIDs were derived from it.
	TMap<FGuid, int32> DerivationCounters;
	// Derivations handed out by DeriveGuid before any new one (each used once).
	TMap<FGuid, FGuid> PreassignedDerivations;

	// Scene contents ------------------------------------------------------------------------------
	// The nodes the document marks searchable, in build order; entries are never removed by loading.
	UPROPERTY()
	TArray<AVornicTransformNode*> SearchableNodes;

	TArray<UVornicNote*> Notes;
	void AddNote(UVornicNote* Note);
	void DeleteNote(UVornicNote* Note) { Notes.Remove(Note); }
	TArray<UVornicNote*> GetAllNotes() const { return Notes; }
	TArray<FVornicVoiceCommand> GetAllCommands() const { return VoiceCommands; }

	void AddVariableWriter(uint32 Group, AVornicVariableWriterNode* Writer);
	TMultiMap<uint32, AVornicVariableWriterNode*> GetAllVariableWriters() const { return VariableWriters; }

	// Viewer start and gadgets: the last call of each setter wins.
	void SetViewerStartComponent(AVornicTransformNode* Node) { ViewerStartComponent = Node; }
	void SetViewerStartReferencePlane(AVornicTransformNode* Node) { ViewerStartRefencePlane = Node; }
	void SetViewerStartLeftHand(AVornicTransformNode* Node) { ViewerStartLeftHand = Node; }
	void SetViewerStartRightHand(AVornicTransformNode* Node) { ViewerStartRightHand = Node; }
	AVornicTransformNode* GetViewerStartComponent() const { return ViewerStartComponent; }
	AVornicTransformNode* GetViewerStartReferencePlane() const { return ViewerStartRefencePlane; }
	AVornicTransformNode* GetViewerStartLeftHand() const { return ViewerStartLeftHand; }
	AVornicTransformNode* GetViewerStartRightHand() const { return ViewerStartRightHand; }
	// Collects the keys of the viewer-start nodes and of everything below them.
	void SetupViewerStartGUIDs();
	bool IsViewerStartGUID(FVornicGUID Key) const { return ViewerStartGUIDs.Contains(Key); }
	void AddHandNode(AVornicTransformNode* Node) { if (Node) { Hands.Add(Node); } }
	void AddHudNode(AVornicTransformNode* Node) { if (Node) { Huds.Add(Node); } }
	void AddAdjNode(AVornicTransformNode* Node) { if (Node) { AdjacentObjects.Add(Node); } }
	TArray<AVornicTransformNode*> GetHandNodes() const { return Hands; }
	TArray<AVornicTransformNode*> GetHudNodes() const { return Huds; }
	TArray<AVornicTransformNode*> GetAdjacentNodes() const { return AdjacentObjects; }
	UPROPERTY()
	AVornicTransformNode* ViewerStartComponent = nullptr;
	UPROPERTY()
	AVornicTransformNode* ViewerStartRefencePlane = nullptr;
	UPROPERTY()
	AVornicTransformNode* ViewerStartLeftHand = nullptr;
	UPROPERTY()
	AVornicTransformNode* ViewerStartRightHand = nullptr;
	UPROPERTY()
	TArray<AVornicTransformNode*> Hands;
	UPROPERTY()
	TArray<AVornicTransformNode*> Huds;
	UPROPERTY()
	TArray<AVornicTransformNode*> AdjacentObjects;

	// Written languages: code -> keys of the nodes with texts in it; supported locales tag -> name.
	void AddWrittenLanguage(const FString& Code, const TArray<FVornicGUID>& NodeGuids);
	void AddSupportedLocale(FString Name, FString Tag) { SupportedLocales.Add(Tag, Name); }
	// Drops the written-language data of every language but Tag.
	void DeleteOtherWrittenLanguages(const FString& Tag);
	// Bound to the game state's scene start: keeps only the written language in use.
	void OnSceneStart();
	// The language kept at scene start: the game state's selection when the scene has it, else the
	// first supported locale the scene has texts in, else the first written language.
	FString ResolveWrittenLanguage() const;
	TMap<FString, TArray<FVornicGUID>> WrittenLanguages;
	TMap<FString, FString> SupportedLocales;

	// Document flags.
	void SetAccuratePhysics(bool b) { bAccuratePhysics = b; }
	bool GetAccuratePhysics() const { return bAccuratePhysics; }
	void SetUseOldStandaloneLighting(bool b) { bUseOldStandaloneLighting = b; }
	bool GetUseOldStandaloneLighting() const { return bUseOldStandaloneLighting; }
	void SetEnableMultipleLightsOnStandaloneDevices(bool b) { bEnableMultipleLightsOnStandaloneDevices = b; }
	bool GetEnableMultipleLightsOnStandaloneDevices() const { return bEnableMultipleLightsOnStandaloneDevices; }
	void SetViewerOnly(bool b) { bViewerOnly = b; }
	bool GetViewerOnly() const { return bViewerOnly; }
	// Broadcasts OnReadOnlyChanged on every call.
	void SetVornicReadOnly(bool b);
	bool GetVornicReadOnly() const { return bVornicReadOnly; }
	TMulticastDelegate<void(bool)> OnReadOnlyChanged;

	// Training dashboard.
	void SetDashboardProject(const FString& ProjectGuid, const FString& ProjectName, const FString& WriteKey, const FString& UploadKey,
		const FString& FolderGuid, const FString& AttributesKey, bool bCollectNotes);
	void SetDashboardNotesVisibility(const FString& Visibility, const FString& Exceptions);
	FString GetDashboardProjectGuid() const { return DashboardProjectGuid; }
	FString GetDashboardWriteKey() const { return DashboardWriteKey; }
	FString GetDashboardUploadKey() const { return DashboardUploadKey; }
	FString GetDashboardAttributesKey() const { return DashboardAttributesKey; }
	bool GetDashboardCollectNotes() const { return bDashboardCollectNotes; }
	// Whether a user (name trimmed, any case) may see the other participants' notes.
	bool GetDashboardNotesShared(const FString& UserName) const;
	// True when the write, upload or attributes key still holds a key reference (GUID text).
	bool HasDashboardKeyReferences() const;
	static bool IsKeyReference(const FString& Text);
	FString DashboardProjectGuid;
	FString DashboardProjectName;
	FString DashboardWriteKey;
	FString DashboardUploadKey;
	FString DashboardFolderGuid;
	FString DashboardAttributesKey;
	bool bDashboardCollectNotes = false;
	FString DashboardNotesVisibility;
	FString DashboardNotesExceptions;

	// Engine master materials by name (compared ignoring case); each stays referenced.
	void RegisterUnrealMaterial(const FString& Name, UMaterialInterface* Material);
	// Fills the master-material table once with the master materials and their clipping variants.
	void LoadUnrealMaterials();
	UMaterialInterface* GetUnrealMaterial(const FString& Name) const;
	TArray<UMaterialInterface*> GetUnrealMaterialsData() const { return UnrealMaterials; }
	TArray<UMaterialInterface*> UnrealMaterials;

	// Named keys of the web service ------------------------------------------------------------
	// Asks the web service for a named key; installed by the web-service client. Without it every
	// key is refused.
	static TFunction<void(const FString& KeyName, FVornicKeyAnswer Answer)> KeyFetcher;
	// Fetches the key once per name (later callers share the answer; callers during a fetch wait for
	// it) and answers every callback on the game thread.
	void ResolveKey(const FString& KeyName, FVornicKeyAnswer Callback);
	// Replaces every dashboard key reference with its key (empty when refused); OnDone runs once,
	// after every answer, on the game thread.
	void ResolveDashboardKeys(TFunction<void()> OnDone);

	// Gadgets around a save: PrepareObjectForSaving, then AfterSavingAction, on the adjacent objects,
	// the hands and the masks in that order.
	void PrepareGadgetsSaving(AVornicController* Controller);
	void FinishSavingGadgets();

	FVornicNodeAnchored OnNodeAnchored;
	FVornicNodeUnanchored OnNodeUnanchored;

	// Textures and images (the texture and image tables are locked: the read thread uses them) ------
	// Registers the texture (2D, cube or light profile; may be null) under the path's file key and its
	// base file name.
	void AddTexture(const FString& Path, UTexture* Texture);
	UTexture* GetTextureByPath(const FString& Path) const;
	UTexture* GetTexture(const FString& Name) const;
	// The path a loaded texture was registered under; empty for other textures.
	FString GetTextureFileName(const UTexture* Texture) const;
	// Decodes a .png, .jpg, .jpeg or .bmp file into a new transient texture registered under its
	// path (sRGB unless bLinear; a mip chain with bMips); null when missing or undecodable.
	UTexture2D* LoadTextureFromFile(const FString& Path, bool bLinear, bool bMips, bool bUnused);
	// Encodes the top mip (8-bit BGRA) as PNG or JPEG by the path's extension and writes it.
	static bool SaveTextureToFile(UTexture2D* Texture, const FString& Path);
	// Encodes the top mip as PNG (bPng) or JPEG; Bytes stays empty on failure.
	static void TextureToBytes(UTexture2D* Texture, TArray<uint8>& Bytes, bool bPng);
	// Reads an image file, crops it to the aspect of Size, scales it to Size and writes it in the
	// target's format; writes nothing on failure.
	static void SaveTextureWithSize(const FString& Source, const FVector2D& Size, const FString& Target);
	// A copy of the decoded image kept under the path (ignoring case); no texture when none.
	FExternalImagesData GetImage(FString Path) const;
	// Decodes the file on a background task, then makes the texture on the game thread, keeps it and
	// raises OnLoaded there (with no texture when the file could not be decoded).
	void LoadImageFromFile(const FString& Path, TMulticastDelegate<void(FExternalImagesData)> OnLoaded);
	// Reads an IES profile into a light profile texture registered under the path; null on failure.
	UTextureLightProfile* LoadIESLight(const FString& Path);

	TArray<UTexture2D*> LoadedTextures;

	// An object of the scene made where its outer cannot be the scene's (an action component before
	// a node takes it: its outer decides its owner actor): marked for the collector when this data
	// goes, if it lives then.
	void KeepForScene(UObject* Object);
	void BeginDestroy() override;

	bool bAccuratePhysics = false;
	bool bUseOldStandaloneLighting = false;
	bool bEnableMultipleLightsOnStandaloneDevices = false;
	bool bViewerOnly = false;
	bool bVornicReadOnly = false;

	// The package list, indexed by package id (entries may be null).
	UPROPERTY()
	TArray<UVornicPackage*> Packages;

private:
	TArray<TWeakObjectPtr<UObject>> SceneObjects;

	static FString TextureFileKey(const FString& Path);

	TMultiMap<uint32, AVornicVariableWriterNode*> VariableWriters;
	TMap<FString, UMaterialInterface*> MaterialsByName;
	TMap<FString, TArray<FVornicKeyAnswer>> PendingKeyRequests;
	TMap<FString, TPair<FString, FString>> ResolvedKeys;
	TSet<FVornicGUID> ViewerStartGUIDs;
	mutable FCriticalSection TextureLock;
	TMap<FString, UTexture*> TexturesByKey;
	TMap<FString, UTexture*> TexturesByName;
	TMap<const UTexture*, FString> TextureFiles;
	mutable FCriticalSection ImageLock;
	TMap<FString, FExternalImagesData> Images;

	const FVornicEntityRef* FindRef(const FVornicGUID& Key) const;
	bool AnyPackageHolds(const FGuid& Guid) const;

	TSharedPtr<FVornicPendingNetEntities> PendingNetEntities = MakeShared<FVornicPendingNetEntities>();
};
