#include "Materials/VornicMaterial.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Dom/JsonObject.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/MaterialInterface.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Misc/Paths.h"
#include "Net/UnrealNetwork.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicMaterial, Log, All);

TArray<UMaterialInterface*> AVornicMaterial::RenderStateMaterials;

namespace
{
	template <typename T, typename... ArgTypes>
	FVornicDynamicDataPtr MakeValue(ArgTypes&&... Args)
	{
		return MakeShared<T, ESPMode::ThreadSafe>(Forward<ArgTypes>(Args)...);
	}

	AVornicViewerGameState* ViewerStateOf(const UWorld* World)
	{
		AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
		return IsValid(State) ? State : nullptr;
	}

	// The first player controller of the world when it is the viewer's and alive.
	AVornicController* FirstViewerController(const UWorld* World)
	{
		AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		return IsValid(Controller) ? Controller : nullptr;
	}

	// A name a script or peer gives inside the scene's resource folder: a plain relative path only.
	bool ResourcePath(const FString& Name, FString& OutPath)
	{
		const FString Folder = FVornicMaterialUtils::GetSceneResourceFolder();
		return !Folder.IsEmpty() && FVornicReaderPackageManager::ResolveInside(Folder, Name, OutPath);
	}
}

AVornicMaterial::AVornicMaterial()
{
	bAlwaysRelevant = true;
	bReplicateMovement = false;
	PrimaryActorTick.bCanEverTick = false;
}

void AVornicMaterial::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME_CONDITION(AVornicMaterial, MaterialGUID, COND_InitialOnly);
	DOREPLIFETIME_CONDITION(AVornicMaterial, CopySourceGUID, COND_InitialOnly);
	DOREPLIFETIME(AVornicMaterial, bChanged);
}

void AVornicMaterial::BeginPlay()
{
	Super::BeginPlay();
	NetPriority = 1.0f;
}

UVornicData* AVornicMaterial::GetSceneData() const
{
	const AVornicViewerGameState* State = ViewerStateOf(GetWorld());
	UVornicData* Data = State ? State->GetVornicData() : nullptr;
	return IsValid(Data) ? Data : nullptr;
}

// Render states -----------------------------------------------------------------------------------

void AVornicMaterial::InitializeRenderStateMaterials(AVornicViewerGameState* GameState)
{
	RenderStateMaterials.Reset();
	RenderStateMaterials.SetNum(3);
	const TCHAR* const Paths[3] = {TEXT("/Game/Material/XRayMaterial.XRayMaterial"), nullptr, TEXT("/Game/Material/GhostMaterial.GhostMaterial")};
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	for (int32 Index = 0; Index < 3; ++Index)
	{
		if (!Paths[Index])
		{
			continue;
		}
		UMaterialInterface* Material = Cast<UMaterialInterface>(LoadObject<UObject>(nullptr, Paths[Index], nullptr, LOAD_NoWarn));
		RenderStateMaterials[Index] = Material;
		if (Material && Data)
		{
			Data->UnrealMaterials.AddUnique(Material);
		}
	}
}

UMaterialInterface* AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState State)
{
	const int32 Index = static_cast<int32>(State);
	return Index >= 0 && Index < 3 && RenderStateMaterials.IsValidIndex(Index) ? RenderStateMaterials[Index] : nullptr;
}

FString AVornicMaterial::MapNewShaderToMaterial(const FString& Name, EVornicShaderType Shader)
{
	int32 Underscore = INDEX_NONE;
	const FString Base = Name.FindChar(TEXT('_'), Underscore) ? Name.Left(Underscore) : Name;
	return Shader == EVornicShaderType::eClipping ? Base + TEXT("_Clipping") : Base;
}

// Network -----------------------------------------------------------------------------------------

void AVornicMaterial::PostNetInit()
{
	Super::PostNetInit();
	if (HasAuthority() || !MaterialGUID.IsValid())
	{
		return;
	}
	UVornicData::StaticAddNetEntity(GetWorld(), this);
	AVornicController* Controller = FirstViewerController(GetWorld());
	if (bChanged && Controller)
	{
		if (UVornicGlobalRpcCaller* Caller = Controller->GetGlobalRpcCaller())
		{
			Caller->Server_UpdateMaterialForLateUser(this, Controller);
		}
	}
}

void AVornicMaterial::OnNetEntityAdded(UVornicPackage* Package)
{
	if (Package && !HasAuthority() && IsNetCopy())
	{
		Package->LoadNetCopy(this);
	}
}

void AVornicMaterial::FinalizeLoad()
{
	if (!bChanged || !PendingMaterialJson.IsValid())
	{
		return;
	}
	AVornicViewerGameState* State = ViewerStateOf(GetWorld());
	UVornicBasicMaterial* Built = FVornicMaterialUtils::FromJsonObject(PendingMaterialJson, GetSceneData(), State);
	if (IsValid(Built))
	{
		SetBasicMaterial(Built, true);
	}
}

void AVornicMaterial::LoadCopyFromSource()
{
	UVornicData* Data = GetSceneData();
	UVornicPackage* Package = Data && CopySourceGUID.IsValid() ? Data->GetPackage(CopySourceGUID.PackageID) : nullptr;
	const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(CopySourceGUID) : nullptr;
	AVornicMaterial* Source = Ref ? Cast<AVornicMaterial>(Ref->GetUObject()) : nullptr;
	if (IsValid(Source))
	{
		SetBasicMaterial(FVornicMaterialUtils::DuplicateMaterial(Source->BasicMaterial, this), true);
	}
}

EVornicMaterialType AVornicMaterial::GetMaterialType_Internal() const
{
	return IsValid(BasicMaterial) ? BasicMaterial->MaterialType : EVornicMaterialType::eVornicDefault;
}

// The basic material and its users ------------------------------------------------------------------

void AVornicMaterial::SetBasicMaterial(UVornicBasicMaterial* Basic, bool bMarkChanged)
{
	// Density, friction and restitution carry over to the new physical material (a type change must
	// not reset the physics of every body that uses the material).
	const UPhysicalMaterial* Previous = GetPhysicalMaterial();
	const float Density = Previous ? Previous->Density : 1.0f;
	const float Friction = Previous ? Previous->Friction : 0.7f;
	const float Restitution = Previous ? Previous->Restitution : 0.3f;
	BasicMaterial = Basic;
	if (!IsValid(Basic))
	{
		return;
	}
	UPhysicalMaterial* Physical = NewObject<UPhysicalMaterial>(this);
	Physical->Density = Density;
	Physical->Friction = Friction;
	Physical->Restitution = Restitution;
	Basic->PhysMaterial = Physical;
	for (const TWeakObjectPtr<AVornic3DObjectNode>& Weak : UsingObjects)
	{
		if (AVornic3DObjectNode* Node = Weak.Get())
		{
			Node->SetBasicMaterial(0, Basic);
		}
	}
	if (HasAuthority())
	{
		bChanged = bMarkChanged;
	}
	for (const TWeakObjectPtr<UVornicBasicMaterial>& Weak : TArray<TWeakObjectPtr<UVornicBasicMaterial>>(AttachedBasicMaterials))
	{
		if (UVornicBasicMaterial* Attached = Weak.Get(); IsValid(Attached) && Attached != Basic)
		{
			Attached->CopyBasicMaterial(Basic);
		}
	}
}

void AVornicMaterial::UpdateAttachedMaterials(bool bMarkChanged)
{
	if (HasAuthority())
	{
		bChanged = bMarkChanged;
	}
	if (!IsValid(BasicMaterial))
	{
		return;
	}
	for (const TWeakObjectPtr<UVornicBasicMaterial>& Weak : TArray<TWeakObjectPtr<UVornicBasicMaterial>>(AttachedBasicMaterials))
	{
		if (UVornicBasicMaterial* Attached = Weak.Get(); IsValid(Attached) && Attached != BasicMaterial)
		{
			Attached->CopyBasicMaterial(BasicMaterial);
		}
	}
}

void AVornicMaterial::RemovedAttachedBasicMaterial(UVornicBasicMaterial* Material)
{
	AttachedBasicMaterials.RemoveAll([Material](const TWeakObjectPtr<UVornicBasicMaterial>& Weak) { return Weak.Get() == Material; });
}

void AVornicMaterial::Add3DObjectUsingThisMaterial(AVornic3DObjectNode* Node)
{
	if (!Node || UsingObjects.Contains(Node))
	{
		return;
	}
	UsingObjects.Add(Node);
	Node->SetBasicMaterial(0, BasicMaterial);
}

void AVornicMaterial::Remove3DObjectUsingThisMaterial(AVornic3DObjectNode* Node)
{
	UsingObjects.Remove(Node);
}

// Script-callable ---------------------------------------------------------------------------------------

FString AVornicMaterial::Save() const
{
	return FString::Printf(TEXT("{\"type\":\"Material\",\"package_id\":%d,\"guid\":\"%s\"}"), MaterialGUID.PackageID,
		*MaterialGUID.Guid.ToString(EGuidFormats::DigitsWithHyphensLower));
}

AVornicMaterial* AVornicMaterial::CopyMaterial()
{
	UWorld* World = GetWorld();
	UVornicData* Data = GetSceneData();
	UVornicPackage* Package = Data ? Data->GetPackage(MaterialGUID.PackageID) : nullptr;
	if (!World || !Package)
	{
		// A material outside every package has no key space for a copy.
		UE_LOG(LogVornicMaterial, Warning, TEXT("Material %s not copied: its package is not open"), *MaterialName);
		return nullptr;
	}
	AVornicMaterial* Copy = World->SpawnActor<AVornicMaterial>(GetClass());
	if (!Copy)
	{
		return nullptr;
	}
	Copy->CopySourceGUID = MaterialGUID;
	Copy->SetEntityGuid(FVornicGUID(Package->GetPackageID(), Data->DeriveGuid(MaterialGUID.Guid)));
	Copy->MaterialName = MaterialName;
	Copy->SetBasicMaterial(FVornicMaterialUtils::DuplicateMaterial(BasicMaterial, this), true);
	Package->AddEntity(FVornicEntityRef(Copy));
	Copy->SetReplicates(true);
	return Copy;
}

void AVornicMaterial::CopyMaterialProperties(AVornicMaterial* OtherMaterial)
{
	if (IsValid(OtherMaterial) && IsValid(OtherMaterial->BasicMaterial) && IsValid(BasicMaterial))
	{
		BasicMaterial->SetMaterialParent(OtherMaterial->BasicMaterial->Parent.Get());
		BasicMaterial->MaterialType = OtherMaterial->BasicMaterial->MaterialType;
		BasicMaterial->CopyBasicMaterial(OtherMaterial->BasicMaterial);
	}
	SetBasicMaterial(BasicMaterial, true);
}

FString AVornicMaterial::GetMaterialType() const
{
	return FVornicMaterialUtils::GetMaterialTypeName(GetMaterialType_Internal());
}

FLinearColor AVornicMaterial::GetMaterialColor() const
{
	return FVornicMaterialUtils::GetBaseColor(BasicMaterial);
}

float AVornicMaterial::GetMaterialAlpha() const
{
	float Value = 1.0f;
	return IsValid(BasicMaterial) && BasicMaterial->GetScalarParameterValue(FMaterialParameterInfo(TEXT("Alpha")), Value) ? Value : 1.0f;
}

UPhysicalMaterial* AVornicMaterial::GetPhysicalMaterial() const
{
	return IsValid(BasicMaterial) ? BasicMaterial->PhysMaterial.Get() : nullptr;
}

float AVornicMaterial::GetDensity() const
{
	const UPhysicalMaterial* Physical = GetPhysicalMaterial();
	return Physical ? Physical->Density : 0.0f;
}

void AVornicMaterial::SetDensity(float Value)
{
	if (UPhysicalMaterial* Physical = GetPhysicalMaterial())
	{
		Physical->Density = Value;
	}
}

float AVornicMaterial::GetFriction() const
{
	const UPhysicalMaterial* Physical = GetPhysicalMaterial();
	return Physical ? Physical->Friction : 0.0f;
}

void AVornicMaterial::SetFriction(float Value)
{
	if (UPhysicalMaterial* Physical = GetPhysicalMaterial())
	{
		Physical->Friction = Value;
	}
}

float AVornicMaterial::GetRestitution() const
{
	const UPhysicalMaterial* Physical = GetPhysicalMaterial();
	return Physical ? Physical->Restitution : 0.0f;
}

void AVornicMaterial::SetRestitution(float Value)
{
	if (UPhysicalMaterial* Physical = GetPhysicalMaterial())
	{
		Physical->Restitution = Value;
	}
}

void AVornicMaterial::SetMaterialColor(FLinearColor NewColor)
{
	if (!HasAuthority())
	{
		return;
	}
	Multicast_ChangeMaterialColor(NewColor, 0);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicMaterialColor(this, NewColor);
	}
}

void AVornicMaterial::SetMaterialAlpha(float Value)
{
	if (!HasAuthority())
	{
		return;
	}
	Multicast_ChangeAlpha(Value);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicMaterialAlpha(this, Value);
	}
}

// Textures ----------------------------------------------------------------------------------------------

void AVornicMaterial::SetMaterialTexture(const FString& FileName)
{
	Server_SetMaterialTexture(FileName);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicMaterialTexture(this, FileName);
	}
}

void AVornicMaterial::Server_SetMaterialTexture_Implementation(const FString& FileName)
{
	Clients_SetMaterialTexture(FileName);
}

void AVornicMaterial::Clients_SetMaterialTexture_Implementation(const FString& FileName)
{
	SetMatByTexture(FileName);
}

void AVornicMaterial::SetMatByTexture(FString FileName)
{
	FString Path;
	if (!ResourcePath(FileName, Path) || !FPaths::FileExists(Path))
	{
		return;
	}
	UVornicData* Data = GetSceneData();
	if (!Data)
	{
		return;
	}
	OnExternalImageLoaded.RemoveAll(this);
	OnExternalImageLoaded.AddUObject(this, &AVornicMaterial::AssignTextureToObject);
	const FExternalImagesData Known = Data->GetImage(Path);
	if (IsValid(Known.Texture))
	{
		OnExternalImageLoaded.Broadcast(Known);
		return;
	}
	Data->LoadImageFromFile(Path, OnExternalImageLoaded);
}

void AVornicMaterial::AssignTextureToObject(FExternalImagesData In)
{
	UVornicData* Data = GetSceneData();
	if (!Data || !IsValid(In.Texture))
	{
		return;
	}
	if (In.HasAlpha)
	{
		UVornicBasicMaterial* Masked = UVornicBasicMaterial::Create(GetMaterialType_Internal(), Data->GetUnrealMaterial(TEXT("MaskMaterial")), this);
		if (IsValid(Masked))
		{
			Masked->CopyBasicMaterial(BasicMaterial);
			Masked->SetTextureParameterValue(TEXT("DiffuseTexture"), In.Texture);
			Masked->SetTextureParameterValue(TEXT("OpacityTexture"), In.Texture);
			Masked->SetScalarParameterValue(TEXT("HasAlphaChannel"), 1.0f);
			SetBasicMaterial(Masked, true);
		}
	}
	else if (IsValid(BasicMaterial))
	{
		BasicMaterial->SetTextureParameterValue(TEXT("DiffuseTexture"), In.Texture);
		BasicMaterial->SetTextureParameterValue(TEXT("OpacityTexture"), In.Texture);
		BasicMaterial->SetScalarParameterValue(TEXT("HasAlphaChannel"), 0.0f);
		SetBasicMaterial(BasicMaterial, true);
	}
}

void AVornicMaterial::SaveTexture(const FString& InShortName, int64 InContextID)
{
	Clients_SaveTexture(InShortName, InContextID);
}

void AVornicMaterial::Clients_SaveTexture_Implementation(const FString& InShortName, int64 InContextID)
{
	if (!IsValid(BasicMaterial))
	{
		return;
	}
	FString Name = InShortName;
	if (FPaths::GetExtension(Name).IsEmpty())
	{
		Name += TEXT(".png");
	}
	UTexture2D* Texture = Cast<UTexture2D>(BasicMaterial->GetTextureOverride(TEXT("DiffuseTexture")));
	if (!Texture || !GetSceneData())
	{
		return;
	}
	FString Path;
	bool bSaved = false;
	if (ResourcePath(Name, Path))
	{
		bSaved = UVornicData::SaveTextureToFile(Texture, Path);
	}
	else
	{
		UE_LOG(LogVornicMaterial, Warning, TEXT("Texture not saved: %s is not a name inside the scene's resources"), *InShortName);
	}
	ReportToExecutionContext(this, true,
		{MakeValue<FExecutionData>(), MakeValue<FStringData>(bSaved ? FPaths::GetCleanFilename(Path) : FString()), MakeValue<FBooleanData>(bSaved)},
		bSaved, InContextID);
}

void AVornicMaterial::ReportToExecutionContext(const AActor* Actor, bool bServerSuccess, TArray<FVornicDynamicDataPtr> Outputs, bool bClientSuccess, int64 ContextID)
{
	UWorld* World = Actor ? Actor->GetWorld() : nullptr;
	if (!World)
	{
		return;
	}
	const bool bAuthority = Actor->HasAuthority();
	TWeakObjectPtr<UWorld> WeakWorld(World);
	World->GetTimerManager().SetTimerForNextTick([WeakWorld, bAuthority, bServerSuccess, Outputs = MoveTemp(Outputs), bClientSuccess, ContextID]() {
		UWorld* Now = WeakWorld.Get();
		if (!Now)
		{
			return;
		}
		if (bAuthority)
		{
			const AVornicViewerGameState* State = ViewerStateOf(Now);
			AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
			if (UVornicLuaExecutionManager* Manager = IsValid(Events) ? UVornicLuaExecutionManager::Get(Events) : nullptr)
			{
				Manager->ServerFinishedExecutionContext(bServerSuccess, Outputs, ContextID);
			}
			return;
		}
		if (AVornicController* Controller = FirstViewerController(Now))
		{
			if (UVornicGlobalRpcCaller* Caller = Controller->GetGlobalRpcCaller())
			{
				Caller->Server_ClientFinishedExecutionContext(Controller, bClientSuccess, ContextID);
			}
		}
	});
}
