// Scene captures: 2D and cube captures that draw the world into render targets through the renderer.
#include "Components/PrimitiveComponent.h"
#include "Components/SceneCaptureComponent.h"
#include "Components/SceneCaptureComponent2D.h"
#include "Components/SceneCaptureComponentCube.h"
#include "Engine/SceneCapture.h"
#include "Engine/SceneCapture2D.h"
#include "Engine/SceneCaptureCube.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/TextureRenderTargetCube.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "SceneRendering.h"
#include "StereoRendering.h"
#include "Templates/Casts.h"

DEFINE_LOG_CATEGORY_STATIC(LogSceneCapture, Log, All);

namespace
{
	// The registered captures of every world, for the end-of-frame update.
	TArray<TWeakObjectPtr<USceneCaptureComponent>>& RegisteredCaptures()
	{
		static TArray<TWeakObjectPtr<USceneCaptureComponent>> Captures;
		return Captures;
	}

	void AddActorPrimitives(AActor* Actor, bool bIncludeFromChildActors, TArray<TWeakObjectPtr<UPrimitiveComponent>>& Out, bool bAdd)
	{
		if (Actor == nullptr)
		{
			return;
		}
		TArray<UPrimitiveComponent*> Prims;
		Actor->GetComponents(Prims, bIncludeFromChildActors);
		for (UPrimitiveComponent* Prim : Prims)
		{
			if (bAdd)
			{
				Out.AddUnique(Prim);
			}
			else
			{
				Out.Remove(Prim);
			}
		}
	}

	// Orthographic projection of a view Width wide, reversed depth over a long range.
	FMatrix MakeOrthographic(float Width, FIntPoint Size)
	{
		const double HalfW = FMath::Max(double(Width) * 0.5, 0.001);
		const double Aspect = Size.Y > 0 ? double(Size.X) / double(Size.Y) : 1.0;
		FMatrix P(ForceInit);
		P.M[0][0] = 1.0 / HalfW;
		P.M[1][1] = Aspect / HalfW;
		P.M[2][2] = -1.0 / 2097152.0;
		P.M[3][2] = 1.0;
		P.M[3][3] = 1.0;
		return P;
	}
}

// ---- USceneCaptureComponent

USceneCaptureComponent::USceneCaptureComponent() : bCaptureEveryFrame(1), bCaptureOnMovement(1), bAlwaysPersistRenderingState(0) {}

void USceneCaptureComponent::HideComponent(UPrimitiveComponent* InComponent)
{
	if (InComponent)
	{
		HiddenComponents.AddUnique(InComponent);
	}
}

void USceneCaptureComponent::HideActorComponents(AActor* InActor, const bool bIncludeFromChildActors)
{
	AddActorPrimitives(InActor, bIncludeFromChildActors, HiddenComponents, true);
}

void USceneCaptureComponent::ShowOnlyComponent(UPrimitiveComponent* InComponent)
{
	if (InComponent)
	{
		// Only the listed components are drawn from now on.
		PrimitiveRenderMode = PRM_UseShowOnlyList;
		ShowOnlyComponents.AddUnique(InComponent);
	}
}

void USceneCaptureComponent::ShowOnlyActorComponents(AActor* InActor, const bool bIncludeFromChildActors)
{
	if (InActor)
	{
		PrimitiveRenderMode = PRM_UseShowOnlyList;
		AddActorPrimitives(InActor, bIncludeFromChildActors, ShowOnlyComponents, true);
	}
}

void USceneCaptureComponent::RemoveShowOnlyComponent(UPrimitiveComponent* InComponent)
{
	ShowOnlyComponents.Remove(InComponent);
}

void USceneCaptureComponent::RemoveShowOnlyActorComponents(AActor* InActor, const bool bIncludeFromChildActors)
{
	AddActorPrimitives(InActor, bIncludeFromChildActors, ShowOnlyComponents, false);
}

void USceneCaptureComponent::ClearShowOnlyComponents()
{
	ShowOnlyComponents.Reset();
}

void USceneCaptureComponent::ClearHiddenComponents()
{
	HiddenComponents.Reset();
}

bool USceneCaptureComponent::SetShowFlagSettingByName(const FString& Name, bool bEnabled)
{
	const int32 Index = FEngineShowFlags::FindIndexByName(*Name);
	if (Index == INDEX_NONE)
	{
		return false;
	}
	ShowFlags.SetSingleFlag(uint32(Index), bEnabled);
	return true;
}

bool USceneCaptureComponent::WantsSceneColorHDR() const
{
	return CaptureSource == SCS_SceneColorHDR || CaptureSource == SCS_SceneColorHDRNoAlpha || CaptureSource == SCS_SceneColorSceneDepth
		|| CaptureSource == SCS_SceneDepth || CaptureSource == SCS_DeviceDepth || CaptureSource == SCS_Normal || CaptureSource == SCS_BaseColor;
}

void USceneCaptureComponent::SetupViewFamily(FSceneViewFamily& Family) const
{
	Family.World = GetWorld();
	Family.bIsSceneCapture = true;
	Family.EngineShowFlags = &ShowFlags;
	Family.bHDROutput = WantsSceneColorHDR();
	Family.bSceneDepthInAlpha = CaptureSource == SCS_SceneColorSceneDepth || CaptureSource == SCS_SceneDepth || CaptureSource == SCS_DeviceDepth;
	if (PrimitiveRenderMode == PRM_UseShowOnlyList)
	{
		Family.bUseShowOnlyList = true;
		for (const TWeakObjectPtr<UPrimitiveComponent>& Comp : ShowOnlyComponents)
		{
			if (Comp.IsValid())
			{
				Family.ShowOnlyComponents.Add(Comp.Get());
			}
		}
		for (AActor* Actor : ShowOnlyActors)
		{
			if (Actor != nullptr)
			{
				TArray<UPrimitiveComponent*> Prims;
				Actor->GetComponents(Prims);
				for (UPrimitiveComponent* Prim : Prims)
				{
					Family.ShowOnlyComponents.Add(Prim);
				}
			}
		}
	}
	for (const TWeakObjectPtr<UPrimitiveComponent>& Comp : HiddenComponents)
	{
		if (Comp.IsValid())
		{
			Family.HiddenComponents.Add(Comp.Get());
		}
	}
	for (AActor* Actor : HiddenActors)
	{
		if (Actor != nullptr)
		{
			Family.HiddenActors.Add(Actor);
		}
	}
}

void USceneCaptureComponent::OnRegister()
{
	USceneComponent::OnRegister();
	RegisteredCaptures().AddUnique(this);
}

void USceneCaptureComponent::OnUnregister()
{
	RegisteredCaptures().Remove(this);
	USceneComponent::OnUnregister();
}

void USceneCaptureComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	USceneComponent::OnUpdateTransform(UpdateTransformFlags, Teleport);
	bMovedSinceCapture = true;
}

void USceneCaptureComponent::UpdateDeferredCaptures(UWorld* World)
{
	TArray<TWeakObjectPtr<USceneCaptureComponent>>& Captures = RegisteredCaptures();
	Captures.RemoveAll([](const TWeakObjectPtr<USceneCaptureComponent>& C) { return !C.IsValid(); });
	TArray<USceneCaptureComponent*> Due;
	for (const TWeakObjectPtr<USceneCaptureComponent>& Weak : Captures)
	{
		USceneCaptureComponent* C = Weak.Get();
		if (C->GetWorld() != World || !C->IsRegistered())
		{
			continue;
		}
		if (C->bCaptureRequested || C->bCaptureEveryFrame || (C->bCaptureOnMovement && C->bMovedSinceCapture))
		{
			Due.Add(C);
		}
	}
	Due.Sort([](const USceneCaptureComponent& A, const USceneCaptureComponent& B) { return A.CaptureSortPriority > B.CaptureSortPriority; });
	for (USceneCaptureComponent* C : Due)
	{
		if (!C->UpdateSceneCaptureContents())
		{
			// Without a renderer (or a target) a request is dropped rather than kept for ever.
			C->bCaptureRequested = false;
			C->bMovedSinceCapture = false;
		}
	}
}

// ---- USceneCaptureComponent2D

USceneCaptureComponent2D::USceneCaptureComponent2D() = default;

void USceneCaptureComponent2D::CaptureScene()
{
	UpdateSceneCaptureContents();
}

bool USceneCaptureComponent2D::UpdateSceneCaptureContents()
{
	ISceneRenderer* Renderer = GetSceneRenderer();
	UWorld* World = GetWorld();
	if (Renderer == nullptr || World == nullptr || TextureTarget == nullptr)
	{
		return false;
	}
	TextureTarget->GameThread_GetRenderTargetResource();
	const FIntPoint Size(TextureTarget->SizeX, TextureTarget->SizeY);
	FSceneViewFamily Family;
	SetupViewFamily(Family);
	Family.TargetSize = Size;
	Family.PostProcessOverride = &PostProcessSettings;
	Family.PostProcessOverrideWeight = PostProcessBlendWeight;
	FSceneView View = FSceneView::Make(GetComponentLocation(), GetComponentRotation(), FOVAngle, Size);
	if (bUseCustomProjectionMatrix)
	{
		View.ProjectionMatrix = CustomProjectionMatrix;
	}
	else if (ProjectionType == ECameraProjectionMode::Orthographic)
	{
		View.ProjectionMatrix = MakeOrthographic(OrthoWidth, Size);
	}
	View.ViewActor = GetOwner();
	Family.Views.Add(View);
	FRenderedImage Image;
	if (!Renderer->RenderToImage(Family, Image) || Image.Size != Size)
	{
		return false;
	}
	if (CaptureSource == SCS_SceneColorHDRNoAlpha)
	{
		for (FLinearColor& P : Image.Pixels)
		{
			P.A = 1.f;
		}
	}
	TextureTarget->WritePixels(Image.Pixels);
	NoteCaptured();
	return true;
}

// ---- USceneCaptureComponentCube

USceneCaptureComponentCube::USceneCaptureComponentCube() = default;

void USceneCaptureComponentCube::GetFaceAxes(int32 Face, FVector& OutForward, FVector& OutRight, FVector& OutUp)
{
	// Each face looks along its axis; its right and up make the picture read as cube maps read faces.
	static const FVector Forward[6] = {FVector(1, 0, 0), FVector(-1, 0, 0), FVector(0, 1, 0), FVector(0, -1, 0), FVector(0, 0, 1), FVector(0, 0, -1)};
	static const FVector Right[6] = {FVector(0, 0, -1), FVector(0, 0, 1), FVector(1, 0, 0), FVector(1, 0, 0), FVector(1, 0, 0), FVector(-1, 0, 0)};
	static const FVector Up[6] = {FVector(0, 1, 0), FVector(0, 1, 0), FVector(0, 0, -1), FVector(0, 0, 1), FVector(0, 1, 0), FVector(0, 1, 0)};
	const int32 F = FMath::Clamp(Face, 0, 5);
	OutForward = Forward[F];
	OutRight = Right[F];
	OutUp = Up[F];
}

void USceneCaptureComponentCube::CaptureScene()
{
	UpdateSceneCaptureContents();
}

bool USceneCaptureComponentCube::UpdateSceneCaptureContents()
{
	ISceneRenderer* Renderer = GetSceneRenderer();
	UWorld* World = GetWorld();
	if (Renderer == nullptr || World == nullptr || TextureTarget == nullptr)
	{
		return false;
	}
	TextureTarget->UpdateResourceImmediate(false);
	const int32 Size = TextureTarget->SizeX;
	const FQuat Turn = bCaptureRotation ? GetComponentQuat() : FQuat::Identity;
	for (int32 Face = 0; Face < 6; ++Face)
	{
		FVector F, R, U;
		GetFaceAxes(Face, F, R, U);
		const FMatrix Axes(FPlane(Turn.RotateVector(F), 0), FPlane(Turn.RotateVector(R), 0), FPlane(Turn.RotateVector(U), 0), FPlane(0, 0, 0, 1));
		FSceneViewFamily Family;
		SetupViewFamily(Family);
		Family.TargetSize = FIntPoint(Size, Size);
		FSceneView View = FSceneView::Make(GetComponentLocation(), Axes.Rotator(), 90.f, Family.TargetSize);
		View.ViewActor = GetOwner();
		Family.Views.Add(View);
		FRenderedImage Image;
		if (!Renderer->RenderToImage(Family, Image) || !TextureTarget->WriteFace(Face, Image.Pixels))
		{
			return false;
		}
	}
	NoteCaptured();
	return true;
}

// ---- Actors

ASceneCapture::ASceneCapture() = default;

ASceneCapture2D::ASceneCapture2D()
{
	CaptureComponent2D = CreateDefaultSubobject<USceneCaptureComponent2D>(TEXT("NewSceneCaptureComponent2D"));
	SetRootComponent(CaptureComponent2D);
}

ASceneCaptureCube::ASceneCaptureCube()
{
	CaptureComponentCube = CreateDefaultSubobject<USceneCaptureComponentCube>(TEXT("NewSceneCaptureComponentCube"));
	SetRootComponent(CaptureComponentCube);
}
