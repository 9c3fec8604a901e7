// Materials, textures, mesh geometry and tables, lights, render settings and grass from their records.
#include "Components/DirectionalLightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicPackage.h"
#include "Data/VornicPhysicsCollisionTable.h"
#include "Data/VornicSkeletonTable.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "Engine/TextureLightProfile.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Readers/VornicLoadedContent.h"
#include "Readers/VornicLoadedLights.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Readers/VornicLoadedNodes.h"
#include "Readers/VornicLoadedTables.h"
#include "Readers/VornicReaderActor.h"
#include "Readers/VornicReaderPackage.h"
#include "Readers/VornicTexMemStats.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "SceneNodes/VornicGrassGenerator.h"
#include "System/VornicViewerGameState.h"
#include "UObject/Package.h"

#include <cstring>

// Turns parsed records into engine objects for the reader actor. Materials, textures, lights and
// grass generators are created and left in the record's Object, while morphing and skeleton
// tables, reached through the record's reference, are completed in place. Later steps see earlier
// results only through those fields, so a texture has to be finished before the material or node
// that uses it; otherwise the cast gives null. The game state and its scene data may both be
// absent, and the steps then go on without the lookup or registration that needs them. Decoded
// texture bytes are handed over mip by mip, and shared counters follow them from the record to the
// texture.
DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderMaterials, Log, All);

namespace
{
	// An unset reference gives null instead of being dereferenced, so a table that the record
	// lacks simply becomes a null pointer in the geometry.
	template <typename T>
	TSharedPtr<T> Resolve(const FVornicReadReferencePtr& Reference)
	{
		return Reference ? Reference->ToSharedPtr<T>() : nullptr;
	}

	// Moves the decoded mips into the texture's platform data, one at a time so that at most one mip is
	// held twice; the record's mips are released.
	void MoveMips(TArray<FTexture2DMipMap>& Source, FTexturePlatformData& Target, int32 MaxMips)
	{
		// Stops at the smaller of the two counts: with ten source mips and MaxMips 1, only mip 0
		// is copied and the other nine go when Source is emptied.
		for (int32 Index = 0; Index < Source.Num() && Index < MaxMips; ++Index)
		{
			FTexture2DMipMap& From = Source[Index];
			FTexture2DMipMap& To = Target.Mips.AddDefaulted_GetRef();
			To.SizeX = From.SizeX;
			To.SizeY = From.SizeY;
			const TArray<uint8>& Bytes = From.BulkData.GetData();
			// A fresh mip holds no bytes, so its lock gives no pointer: the size comes from Realloc.
			To.BulkData.Lock(LOCK_READ_WRITE);
			void* Destination = To.BulkData.Realloc(Bytes.Num());
			// A mip without bytes skips the copy but still reaches the unlock below, so lock and
			// unlock stay paired.
			if (Destination && Bytes.Num() > 0)
			{
				std::memcpy(Destination, Bytes.GetData(), size_t(Bytes.Num()));
			}
			To.BulkData.Unlock();
			From.BulkData.GetMutableData().Empty();
		}
		Source.Empty();
	}
}

// Replays the record's parameters onto a new material. The object is stored in the record only at
// the end, so a failed creation leaves Record->Object untouched.
void AVornicReaderActor::FinishLoadBasicMaterial(FVornicLoadedData* Record)
{
	const FVornicLoadedBasicMaterial& Loaded = static_cast<const FVornicLoadedBasicMaterial&>(*Record);
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	// The outer falls back from the game state to this reader, so it is never null; the parent
	// material may be null when there is no scene data.
	UVornicBasicMaterial* Material = UVornicBasicMaterial::Create(EVornicMaterialType(Loaded.MaterialType),
		Data ? Data->GetUnrealMaterial(Loaded.ParentMaterialName) : nullptr, GameState ? static_cast<UObject*>(GameState) : this);
	if (!Material)
	{
		return;
	}
	Material->ParentMaterialName = Loaded.ParentMaterialName;
	for (const TPair<FName, FLinearColor>& Parameter : Loaded.VectorParams)
	{
		Material->SetVectorParameterValue(Parameter.Key, Parameter.Value);
	}
	for (const TPair<FName, float>& Parameter : Loaded.ScalarParams)
	{
		Material->SetScalarParameterValue(Parameter.Key, Parameter.Value);
	}
	for (const TPair<FName, FVornicLoadedTexturePtr>& Parameter : Loaded.TextureParams)
	{
		// A parameter whose texture record is missing or built nothing is still passed on, with a
		// null texture.
		Material->SetTextureParameterValue(Parameter.Key, Parameter.Value ? Cast<UTexture>(Parameter.Value->Object) : nullptr);
	}
	for (const TPair<FString, FVariant>& Parameter : Loaded.ExtraParams)
	{
		Material->SetExtraParam(Parameter.Key, Parameter.Value);
	}
	Record->Object = Material;
}

// A texture flagged bFromSceneData is only looked up by its path; it is neither created nor
// registered again. The other textures are built from the record's decoded mips and then
// registered under their path.
void AVornicReaderActor::FinishLoadTexture(FVornicLoadedData* Record)
{
	FVornicLoadedTexture* Loaded = static_cast<FVornicLoadedTexture*>(Record);
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (Loaded->bFromSceneData)
	{
		Record->Object = Data ? Data->GetTextureByPath(Loaded->FilePath) : nullptr;
		return;
	}
	UTexture* Texture = nullptr;
	if (Loaded->TextureKind == FVornicLoadedTexture::Texture2D)
	{
		Texture = CreateTexture2D(Loaded);
	}
	else if (Loaded->TextureKind == FVornicLoadedTexture::TextureCube)
	{
		Texture = CreateTextureCube(Loaded);
	}
	if (Data)
	{
		// This also runs when Texture is null, as for a record without mips or of another kind.
		Data->AddTexture(Loaded->FilePath, Texture);
	}
	Record->Object = Texture;
}

namespace
{
	// The platform data of a decoded texture: its first MaxMips mips moved out of the record, the
	// decoded bytes counted from pending to made textures (mips left behind are dropped).
	FTexturePlatformData* TakePlatformData(FVornicLoadedTexture& Record, int32 MaxMips)
	{
		FTexturePlatformData* Platform = new FTexturePlatformData();
		// Mips[0] is read without a check, so a caller must first make sure that the record has at
		// least one mip. Both creators return early when it has none.
		Platform->SizeX = Record.Mips[0].SizeX;
		Platform->SizeY = Record.Mips[0].SizeY;
		Platform->PixelFormat = PF_B8G8R8A8;
		// Measured before MoveMips empties the record; measured afterwards, the sum would be zero
		// and the pending count would never go down.
		const int64 Decoded = FVornicTexMemStats::SumBytes(Record.Mips);
		MoveMips(Record.Mips, *Platform, MaxMips);
		int64 Kept = 0;
		for (const FTexture2DMipMap& Mip : Platform->Mips)
		{
			Kept += Mip.BulkData.GetBulkDataSize();
		}
		// Pending falls by everything decoded, while the texture total rises only by what was
		// kept. With mips of 4096 and 1024 bytes and MaxMips 1, PendingBytes loses 5120 and
		// TextureCpuBytes gains 4096.
		FVornicTexMemStats::PendingBytes.fetch_sub(Decoded);
		FVornicTexMemStats::TextureCpuBytes.fetch_add(Kept);
		FVornicTexMemStats::TextureCount.fetch_add(1);
		return Platform;
	}
}

UVornicData* AVornicReaderActor::SceneData() const
{
	return GameState ? GameState->GetVornicData() : nullptr;
}

UObject* AVornicReaderActor::TextureOuter() const
{
	// The scene's data keeps the document's textures by path: they go with the scene.
	UVornicData* Data = SceneData();
	// Tries the scene data, then the game state, then this reader. The method is const but an
	// outer must be mutable, hence the const_cast.
	return Data ? static_cast<UObject*>(Data) : GameState ? static_cast<UObject*>(GameState) : const_cast<AVornicReaderActor*>(this);
}

UTexture2D* AVornicReaderActor::CreateTexture2D(FVornicLoadedTexture* Record)
{
	if (Record->Mips.Num() == 0)
	{
		return nullptr;
	}
	UTexture2D* Texture = NewObject<UTexture2D>(TextureOuter(), NAME_None, RF_Transient);
	// The colour space and the platform data must be set before UpdateResource, which builds the
	// render resource from them. Data flagged bLinear must not be gamma-decoded when sampled.
	Texture->SRGB = !Record->bLinear;
	Texture->SetPlatformData(TakePlatformData(*Record, Record->Mips.Num()));
	Texture->UpdateResource();
	return Texture;
}

UTextureCube* AVornicReaderActor::CreateTextureCube(FVornicLoadedTexture* Record)
{
	if (Record->Mips.Num() == 0)
	{
		return nullptr;
	}
	UTextureCube* Texture = NewObject<UTextureCube>(TextureOuter(), NAME_None, RF_Transient);
	Texture->SRGB = !Record->bLinear;
	// The first mip holds the six faces; any further mips are dropped.
	Texture->PlatformData = TakePlatformData(*Record, 1);
	Texture->UpdateResource();
	return Texture;
}

// Binds the record's tables to a geometry, gives that to the node and then chooses the node's
// material. A record without a position table returns at once, so such a node keeps its geometry
// and its material as they are.
void AVornicReaderActor::ApplyNode3DData(AVornic3DObjectNode* Node, FVornicLoaded3DNodeData* Record)
{
	if (!Node || !Record->PositionTable)
	{
		return;
	}
	// A geometry already in the record is filled in, not replaced, so other holders of that
	// pointer see the tables too.
	TSharedPtr<FVornicGeometry> Geometry = Record->Geometry ? Record->Geometry : MakeShared<FVornicGeometry>();
	Geometry->PositionTable = Resolve<FVornicPositionTable>(Record->PositionTable);
	Geometry->TangentsTable = Resolve<FVornicTangentsTable>(Record->TangentsTable);
	Geometry->UVsTable = Resolve<FVornicUVsTable>(Record->UVsTable);
	Geometry->IndexTable = Resolve<FVornicIndexTable>(Record->IndexTable);
	// The reference can be set and still resolve to null; LocalBox then keeps its earlier value.
	if (const FVornicPositionTable* Positions = Geometry->PositionTable.Get())
	{
		// ForceInit makes an invalid, empty box, which differs from a valid box of zero size at
		// the origin.
		Geometry->LocalBox = Positions->bBoundsValid ? FBox(Positions->BoundsMin, Positions->BoundsMax) : FBox(ForceInit);
	}
	Geometry->InitVertexFactory();
	// Assigned only when the record names one, so a collision table already on the geometry is not
	// replaced by null. The four tables above are overwritten in any case.
	if (Record->PhysicsCollisionTable)
	{
		Geometry->PhysicsCollisionTable = Resolve<FVornicPhysicsCollisionTable>(Record->PhysicsCollisionTable);
	}

	// A node with this attribute just receives the pointer, and no mesh update is requested for
	// it.
	if (Node->NodeHasAttribute(TEXT("lodcopy")))
	{
		Node->Geometry = Geometry;
	}
	else
	{
		Node->SetGeometryWithoutUpdate(0, Geometry);
		RequestMeshUpdate(Node);
	}

	AVornicMaterial* Material = Record->Material ? Cast<AVornicMaterial>(Record->Material->Object) : nullptr;
	if (IsValid(Material))
	{
		UTexture* LightMap = Record->LightMap ? Cast<UTexture>(Record->LightMap->Object) : nullptr;
		// Tests the lightmap's record, not its texture: if the record exists but built no texture,
		// the node still gets its own material, with a null LightMap.
		if (Record->LightMap)
		{
			// A lightmapped node draws with its own copy of the material, which follows the material.
			UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
			UVornicBasicMaterial* Own = UVornicBasicMaterial::Create(Material->GetMaterialType_Internal(),
				Data ? Data->GetUnrealMaterial(TEXT("GeneralMaterial")) : nullptr, GameState ? static_cast<UObject*>(GameState) : this);
			Own->ParentMaterialName = TEXT("GeneralMaterial");
			// Copying comes before the lightmap is set, because the copied parameters could
			// otherwise replace it.
			Own->CopyBasicMaterial(Material->BasicMaterial);
			Own->SetTextureParameterValue(FName(TEXT("LightMap")), LightMap);
			Own->LightMapTexture = LightMap;
			Node->SetBasicMaterial(0, Own);
			Node->LightMapTexture = LightMap;
			Own->AttachTo(Material);
		}
		else
		{
			Node->SetMaterial(Material);
		}
		return;
	}
	// The node no longer uses its previous material (which then no longer counts it as a user).
	Node->SetMaterial(nullptr);
}

// Unlike ApplyNode3DData, this goes on without a position table, adds the rig, morphing and
// skeleton tables, and passes a missing material on as null.
void AVornicReaderActor::ApplyRiggedNode3DData(AVornic3DSkeletalObjectNode* Node, FVornicLoaded3DNodeData* Record)
{
	if (!Node)
	{
		return;
	}
	TSharedPtr<FVornicGeometry> Geometry = Record->Geometry ? Record->Geometry : MakeShared<FVornicGeometry>();
	Geometry->PositionTable = Resolve<FVornicPositionTable>(Record->PositionTable);
	Geometry->TangentsTable = Resolve<FVornicTangentsTable>(Record->TangentsTable);
	Geometry->UVsTable = Resolve<FVornicUVsTable>(Record->UVsTable);
	Geometry->IndexTable = Resolve<FVornicIndexTable>(Record->IndexTable);
	Geometry->RigGeometryTable = Resolve<FVornicRigGeometryTable>(Record->RigGeometryTable);
	Geometry->MorphingTable = Resolve<FVornicMorphingTable>(Record->MorphingTable);
	Geometry->SkeletonTable = Resolve<FVornicSkeletonTable>(Record->SkeletonTable);
	if (const FVornicPositionTable* Positions = Geometry->PositionTable.Get())
	{
		Geometry->LocalBox = Positions->bBoundsValid ? FBox(Positions->BoundsMin, Positions->BoundsMax) : FBox(ForceInit);
	}
	Geometry->InitVertexFactory();
	// Both rigged kinds keep the geometry in their skinned mesh.
	Node->SetGeometryWithoutUpdate(0, Geometry);
	// Folder and GUID are set before the update is requested, so that they are in place whenever
	// it runs.
	Node->DocumentFolder = Record->RigDirectory;
	Node->SetEntityGuid(Record->GUID);
	RequestSkeletalMeshUpdate(Node);
	Node->SetMaterial(Record->Material ? Cast<AVornicMaterial>(Record->Material->Object) : nullptr);
}

// Targets are separate entities joined to the table by key, so they must have been read before
// this step. A target that does not resolve is passed on as null under its key.
void AVornicReaderActor::FinishLoadMorphingTable(FVornicLoadedData* Record)
{
	const FVornicLoadedMorphingTable& Loaded = static_cast<const FVornicLoadedMorphingTable&>(*Record);
	const TSharedPtr<FVornicMorphingTable> Table = Resolve<FVornicMorphingTable>(Record->Reference);
	if (!Table)
	{
		return;
	}
	for (const TPair<uint32, FVornicReadReferencePtr>& Target : Loaded.TargetReferences)
	{
		Table->AddMorphTarget(Target.Key, Resolve<FVornicMorphingTarget>(Target.Value));
	}
}

void AVornicReaderActor::FinishLoadSkeletonTable(FVornicLoadedData* Record)
{
	const FVornicLoadedSkeletonTable& Loaded = static_cast<const FVornicLoadedSkeletonTable&>(*Record);
	const TSharedPtr<FVornicSkeletonTable> Table = Resolve<FVornicSkeletonTable>(Record->Reference);
	if (Table && Loaded.RootNode)
	{
		// Indexed breadth-first from the root: the parent index of the root is -1.
		Table->SetRoot(Loaded.RootNode);
	}
}

void AVornicReaderActor::FinishLoadBasicLight(FVornicLoadedData* Record)
{
	const FVornicLoadedBasicLight& Loaded = static_cast<const FVornicLoadedBasicLight&>(*Record);
	UObject* Outer = GameState ? static_cast<UObject*>(GameState) : this;
	ULightComponent* Light = nullptr;
	switch (Loaded.LightType)
	{
	case FVornicLoadedBasicLight::Area:
		Light = NewObject<URectLightComponent>(Outer);
		break;
	case FVornicLoadedBasicLight::Directional:
		Light = NewObject<UDirectionalLightComponent>(Outer);
		break;
	case FVornicLoadedBasicLight::IESProfile:
	{
		// An IES light is a point light with a profile texture. This case sets no attenuation
		// radius, so the component's default stays.
		UPointLightComponent* Point = NewObject<UPointLightComponent>(Outer);
		UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
		Point->SetIESTexture(Data ? Data->LoadIESLight(Loaded.IESProfilePath) : nullptr);
		Point->IESBrightnessScale = Loaded.IESBrightnessScale;
		Light = Point;
		break;
	}
	case FVornicLoadedBasicLight::Point:
	{
		UPointLightComponent* Point = NewObject<UPointLightComponent>(Outer);
		Point->SetAttenuationRadius(Loaded.AttenuationRadius);
		Light = Point;
		break;
	}
	case FVornicLoadedBasicLight::Spot:
	{
		USpotLightComponent* Spot = NewObject<USpotLightComponent>(Outer);
		Spot->SetOuterConeAngle(float(Loaded.OuterConeAngle));
		Spot->SetInnerConeAngle(float(Loaded.InnerConeAngle));
		Spot->SetAttenuationRadius(Loaded.AttenuationRadius);
		Light = Spot;
		break;
	}
	default:
		break;
	}
	if (!Light)
	{
		// Unknown kinds (and failed creations) fall back to a point light.
		Light = NewObject<UPointLightComponent>(Outer);
	}
	// The false turns off sRGB encoding of the linear colour: a channel of 0.5 is stored near half
	// scale instead of about 188.
	Light->SetLightColor(Loaded.LightColor, false);
	Light->SetIntensity(Loaded.Intensity);
	// Only the rotation changes, since the current location is passed back in.
	Light->SetRelativeLocationAndRotation(Light->GetRelativeLocation(), Loaded.Rotation);
	Light->SetCastShadows(Loaded.bCastShadows);
	Record->Object = Light;
}

// The paths are needed only until the textures are looked up. They are dropped even when there is
// no scene data, so a second call for the same record returns at once.
void AVornicReaderActor::FinishLoadRenderInfo(FVornicLoadedData* Record)
{
	FVornicLoadedRenderInfo& Loaded = static_cast<FVornicLoadedRenderInfo&>(*Record);
	FVornicRenderInfo& Info = Loaded.RenderInfo;
	if (!Info.ReadTextures)
	{
		return;
	}
	if (const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		const FRenderInfoReadTextures& Paths = *Info.ReadTextures;
		// An empty path leaves the texture already in the info alone.
		if (!Paths.HDRTextureCubePath.IsEmpty())
		{
			Info.HDRTextureCube = Data->GetTexture(Paths.HDRTextureCubePath);
		}
		if (!Paths.BackgroundTexturePath.IsEmpty())
		{
			Info.BackgroundTexture = Data->GetTexture(Paths.BackgroundTexturePath);
		}
		if (!Paths.SphericalTexturePath.IsEmpty())
		{
			Info.SphericalTexture = Data->GetTexture(Paths.SphericalTexturePath);
		}
	}
	Info.ReadTextures.Reset();
}

void AVornicReaderActor::FinishLoadGrass(FVornicLoadedData* Record)
{
	const FVornicLoadedGrass& Loaded = static_cast<const FVornicLoadedGrass&>(*Record);
	UWorld* World = GetWorld();
	// Spawning is deferred so that the name is set before construction finishes.
	AVornicGrassGenerator* Generator = World
		? World->SpawnActorDeferred<AVornicGrassGenerator>(AVornicGrassGenerator::StaticClass(), FTransform::Identity)
		: nullptr;
	if (!Generator)
	{
		return;
	}
	Generator->SetGeneratorName(Loaded.Name);
	Generator->FinishSpawning(FTransform::Identity);

	TArray<FVornicGrassPresetData> Presets;
	for (const FVornicLoadedGrassPreset& Preset : Loaded.Presets)
	{
		// The negated test also skips a NaN density, which a plain "<= 0" would let through.
		if (!(Preset.Density > 0.0f))
		{
			continue;
		}
		FVornicGrassPresetData Data;
		Data.PresetName = Preset.Name;
		Data.Density = Preset.Density;
		for (const FVornicLoadedGrassTexture& Texture : Preset.Textures)
		{
			// All three records are required, but not that each built a texture: a failed one is
			// added as a null slot.
			if (!Texture.Diffuse || !Texture.Normal || !Texture.Ambient)
			{
				continue;
			}
			FVornicGrassTextureData Picture;
			Picture.Diffuse = Cast<UTexture>(Texture.Diffuse->Object);
			Picture.Normal = Cast<UTexture>(Texture.Normal->Object);
			Picture.Ambient = Cast<UTexture>(Texture.Ambient->Object);
			Picture.bColorVariation = Texture.bColorVariation;
			Picture.ImageWidth = Texture.ImageWidth;
			Data.Textures.Add(Picture);
		}
		// A preset left without textures is dropped. Data is moved from and must not be read
		// afterwards.
		if (Data.Textures.Num() > 0)
		{
			Presets.Add(MoveTemp(Data));
		}
	}

	TArray<TWeakObjectPtr<AVornicTransformNode>> Surfaces;
	UVornicData* SceneData = GameState ? GameState->GetVornicData() : nullptr;
	for (const FVornicGUID& Key : Loaded.Nodes)
	{
		// A surface is found from key to package to entity reference to actor. Any missing link
		// skips it, so Surfaces can be shorter than Loaded.Nodes and their indices need not match.
		UVornicPackage* Package = Key.IsValid() && SceneData ? SceneData->GetPackage(Key.PackageID) : nullptr;
		const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Key) : nullptr;
		if (AVornicTransformNode* Node = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr)
		{
			Surfaces.Add(Node);
		}
	}
	Generator->SetData(Loaded.Density, MoveTemp(Presets), MoveTemp(Surfaces));
	if (SceneData)
	{
		SceneData->AddGrassGenerator(Generator);
	}
	Record->Object = Generator;
}
