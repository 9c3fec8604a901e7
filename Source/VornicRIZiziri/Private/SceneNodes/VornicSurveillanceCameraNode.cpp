#include "SceneNodes/VornicSurveillanceCameraNode.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SceneCaptureComponent2D.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSurveillanceCameraGUIActor.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/VornicNodePanelPlacement.h"
#include "SceneNodes/VornicVRCamera.h"
#include "System/VornicViewerGameState.h"

namespace
{
	const TCHAR* const ViewMaterialPath = TEXT("/Game/Material/SurveillanceCameraMaterial.SurveillanceCameraMaterial");
	// The render target keeps about this many pixels whatever the panel's size.
	constexpr float TargetPixels = 250000.0f;
	// Per-frame capturing stays on this long at least after the panel was last seen.
	constexpr float MinSeenWindow = 0.2f;
	const FName DiffuseTexture(TEXT("DiffuseTexture"));

	UMaterial* ViewMaterial()
	{
		static UMaterial* Found = LoadObject<UMaterial>(nullptr, ViewMaterialPath, nullptr, LOAD_NoWarn);
		return Found;
	}
}

AVornicSurveillanceCameraNode::AVornicSurveillanceCameraNode()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
	if (UMaterial* Found = ViewMaterial())
	{
		Material = Found;
	}
}

void AVornicSurveillanceCameraNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicSurveillanceCameraNode, CameraGUID);
	DOREPLIFETIME(AVornicSurveillanceCameraNode, FOV);
}

AVornicTransformNode* AVornicSurveillanceCameraNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicSurveillanceCameraNode>() : nullptr;
}

void AVornicSurveillanceCameraNode::BeginPlay()
{
	Super::BeginPlay();
	SurveillanceCameraGUIActor = Cast<AVornicSurveillanceCameraGUIActor>(
		VornicNodePanelPlacement::SpawnPanelOnNode(*this, AVornicSurveillanceCameraGUIActor::StaticClass(), GetNodeMobility()));
	if (!SurveillanceCameraGUIActor)
	{
		return;
	}
	SurveillanceCameraGUIActor->SetSurveillanceCameraOwner(this);
	if (UVornicSurveillanceCameraWidget* Widget = SurveillanceCameraGUIActor->GetSurveillanceCameraWidget())
	{
		Widget->SetSurveillanceCameraOwner(SurveillanceCameraGUIActor);
	}
	SurveillanceCameraGUIActor->ShowSurveillanceCamera(false);
	FixSurveillanceCameraTransform();
}

void AVornicSurveillanceCameraNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (IsValid(SurveillanceCameraGUIActor))
	{
		SurveillanceCameraGUIActor->Destroy();
	}
	SurveillanceCameraGUIActor = nullptr;
}

void AVornicSurveillanceCameraNode::FixSurveillanceCameraTransform()
{
	if (IsDedicated() || !IsValid(SurveillanceCameraGUIActor) || !GetBaseComponent())
	{
		return;
	}
	USceneComponent* PanelRoot = SurveillanceCameraGUIActor->GetRootComponent();
	if (!PanelRoot)
	{
		return;
	}
	const FTransform NodeWorld = GetBaseComponent()->GetComponentTransform();
	const FVector2D Size = VornicNodePanelPlacement::PlaceFlatPanel(*PanelRoot, SurveillanceCameraGUIActor->SurveillanceCameraWidgetComponent, NodeWorld);
	PlacedTransform = NodeWorld;
	if (SurveillanceCameraGUIActor->SurveillanceCameraWidgetComponent)
	{
		PanelSize = FVector2f(float(Size.X * 0.001), float(Size.Y * 0.001));
	}
}

FIntPoint AVornicSurveillanceCameraNode::RenderTargetSize(const FVector2f& InPanelSize)
{
	// A panel not placed yet has no aspect ratio: a square target.
	if (!(InPanelSize.X > 0.0f) || !(InPanelSize.Y > 0.0f))
	{
		return FIntPoint(500, 500);
	}
	const float Aspect = InPanelSize.X / InPanelSize.Y;
	const float Width = FMath::Sqrt(TargetPixels * Aspect);
	const float Height = Width / Aspect;
	return FIntPoint(int32(Width), int32(Height));
}

FRotator AVornicSurveillanceCameraNode::CapturePoseRotation(const FRotator& CameraRotation)
{
	return FRotator(-(CameraRotation.Roll + 90.0), CameraRotation.Yaw + 90.0, 0.0);
}

void AVornicSurveillanceCameraNode::SetUpSceneCaptureComponent()
{
	if (IsDedicated())
	{
		return;
	}
	const FIntPoint Size = RenderTargetSize(PanelSize);
	CaptureComponent = NewObject<USceneCaptureComponent2D>(this);
	CaptureComponent->SetVisibility(true, true);
	CaptureComponent->SetHiddenInGame(false);
	CaptureComponent->PrimitiveRenderMode = PRM_LegacySceneCapture;
	CaptureComponent->CaptureSource = SCS_SceneColorSceneDepth;
	CaptureComponent->bAlwaysPersistRenderingState = true;
	CaptureComponent->FOVAngle = FOV;
	CaptureComponent->bCaptureEveryFrame = true;
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(this, MakeUniqueObjectName(this, UTextureRenderTarget2D::StaticClass(), TEXT("SceneCaptureTextureTarget")));
	CaptureComponent->TextureTarget = Target;
	Target->InitCustomFormat(Size.X, Size.Y, PF_B8G8R8A8, false);
	CaptureComponent->RegisterComponent();
	if (IsValid(SurveillanceCameraGUIActor))
	{
		if (UVornicSurveillanceCameraWidget* Widget = SurveillanceCameraGUIActor->GetSurveillanceCameraWidget())
		{
			Widget->SetImageResource(Target);
		}
	}
}

void AVornicSurveillanceCameraNode::PoseCaptureAtCamera()
{
	const USceneComponent* CameraRoot = CameraNode ? CameraNode->GetBaseComponent() : nullptr;
	if (!CaptureComponent || !CameraRoot)
	{
		return;
	}
	CaptureComponent->SetWorldLocationAndRotation(CameraRoot->GetComponentLocation(), CapturePoseRotation(CameraRoot->GetComponentRotation()));
	CaptureComponent->CaptureSceneDeferred();
}

void AVornicSurveillanceCameraNode::ShowPanel(bool bShown)
{
	if (IsValid(SurveillanceCameraGUIActor))
	{
		SurveillanceCameraGUIActor->ShowSurveillanceCamera(bShown);
	}
}

void AVornicSurveillanceCameraNode::FinalizeLoad()
{
	CameraNode = nullptr;
	const UVornicData* Data = GetSceneData();
	if (CameraGUID.IsValid() && Data)
	{
		if (UVornicPackage* Package = Data->GetPackage(CameraGUID.PackageID))
		{
			const FVornicEntityRef* Ref = Package->GetEntityRef(CameraGUID);
			CameraNode = Ref ? Cast<AVornicVRCamera>(Ref->GetUObject()) : nullptr;
		}
	}
	if (CameraNode)
	{
		SetUpSceneCaptureComponent();
		if (!IsDedicated())
		{
			PoseCaptureAtCamera();
		}
		if (USceneComponent* CameraRoot = CameraNode->GetBaseComponent())
		{
			CameraRoot->TransformUpdated.AddUObject(this, &AVornicSurveillanceCameraNode::OnVRCameraTransformUpdated);
		}
	}
	ShowPanel(IsNodeVisible());
	Super::FinalizeLoad();
}

void AVornicSurveillanceCameraNode::OnVRCameraTransformUpdated(USceneComponent* /*Component*/, EUpdateTransformFlags /*Flags*/, ETeleportType /*Teleport*/)
{
	if (CameraNode && !CameraNode->IsActorBeingDestroyed() && !IsDedicated())
	{
		PoseCaptureAtCamera();
	}
}

void AVornicSurveillanceCameraNode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	const UWorld* World = GetWorld();
	if (IsDedicated() || !World || !IsValid(SurveillanceCameraGUIActor) || !IsValid(CaptureComponent))
	{
		return;
	}
	const UWidgetComponent* Widget = SurveillanceCameraGUIActor->SurveillanceCameraWidgetComponent;
	if (!Widget)
	{
		return;
	}
	const float Window = FMath::Max(World->GetDeltaSeconds() + 0.0001f, MinSeenWindow);
	CaptureComponent->bCaptureEveryFrame = (World->GetTimeSeconds() - Widget->GetLastRenderTimeOnScreen()) <= Window;
}

void AVornicSurveillanceCameraNode::PlaceIfMoved()
{
	if (GetBaseComponent() && VornicNodePanelPlacement::HasMoved(GetBaseComponent()->GetComponentTransform(), PlacedTransform))
	{
		FixSurveillanceCameraTransform();
	}
}

void AVornicSurveillanceCameraNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	if (IsDedicated() || !IsValid(SurveillanceCameraGUIActor))
	{
		return;
	}
	ShowPanel(bVisible);
	if (IsValid(CaptureComponent))
	{
		CaptureComponent->bCaptureEveryFrame = bVisible;
	}
	PlaceIfMoved();
}

void AVornicSurveillanceCameraNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	if (IsDedicated() || !IsValid(SurveillanceCameraGUIActor))
	{
		return;
	}
	const UWorld* World = GetWorld();
	if (World && Cast<AVornicController>(VornicLocalPlayer::GetController(World)))
	{
		const bool bShown = IsViewerVisible() && IsNodeVisible();
		ShowPanel(bShown);
		if (IsValid(CaptureComponent))
		{
			CaptureComponent->bCaptureEveryFrame = bShown;
		}
	}
	PlaceIfMoved();
}

void AVornicSurveillanceCameraNode::HideGUIActor()
{
	if (IsValid(SurveillanceCameraGUIActor))
	{
		SurveillanceCameraGUIActor->SetActorHiddenInGame(true);
	}
}

AVornicTransformNode* AVornicSurveillanceCameraNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	if (AVornicSurveillanceCameraNode* Camera = Cast<AVornicSurveillanceCameraNode>(Copy))
	{
		Camera->CameraGUID = CameraGUID;
		Camera->FOV = FOV;
	}
	return Copy;
}

void AVornicSurveillanceCameraNode::Capture(AVornic3DObjectNode* Object)
{
	if (HasAuthority())
	{
		Multicast_Capture(Object);
	}
	if (IsDedicated() || !IsValid(CaptureComponent) || !IsValid(Object) || Object->IsActorBeingDestroyed())
	{
		return;
	}
	UMeshComponent* Mesh = Object->GetStaticMeshComponent();
	if (!IsValid(Mesh) || Mesh->IsBeingDestroyed())
	{
		return;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr;
	UTexture2D* Texture = Manager ? Manager->GetTextureFromCapture(CaptureComponent) : nullptr;
	if (!Texture)
	{
		return;
	}
	AVornicMaterial* ObjectMaterial = Object->GetMaterial();
	if (!IsValid(ObjectMaterial))
	{
		return;
	}
	// The still belongs to the material it is shown on (it goes with it), and replaces the still this
	// node put there before, which every user of the material now leaves: a script that captures again
	// and again holds one still a material, not one a capture.
	Texture->Rename(nullptr, ObjectMaterial);
	if (ObjectMaterial->BasicMaterial)
	{
		ObjectMaterial->BasicMaterial->SetTextureParameterValue(DiffuseTexture, Texture);
	}
	for (const TWeakObjectPtr<AVornic3DObjectNode>& Weak : ObjectMaterial->Get3DObjedctsUsingThisMaterial())
	{
		const AVornic3DObjectNode* User = Weak.Get();
		UMeshComponent* UserMesh = IsValid(User) ? User->GetStaticMeshComponent() : nullptr;
		if (UMaterialInstanceDynamic* Dynamic = UserMesh ? Cast<UMaterialInstanceDynamic>(UserMesh->GetMaterial(0)) : nullptr)
		{
			Dynamic->SetTextureParameterValue(DiffuseTexture, Texture);
		}
	}
	for (auto It = Stills.CreateIterator(); It; ++It)
	{
		if (!It->Key.IsValid() || !It->Value.IsValid())
		{
			It.RemoveCurrent();
		}
	}
	TWeakObjectPtr<UTexture2D>& Shown = Stills.FindOrAdd(ObjectMaterial);
	if (UTexture2D* Replaced = Shown.Get(); Replaced && Replaced != Texture)
	{
		Replaced->MarkAsGarbage();
	}
	Shown = Texture;
}

void AVornicSurveillanceCameraNode::Multicast_Capture_Implementation(AVornic3DObjectNode* Object)
{
	if (!HasAuthority())
	{
		Capture(Object);
	}
}
