#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"

#include "Blueprint/WidgetTree.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "SceneNodes/VornicInteractivePanelNode.h"

namespace VornicInteractivePanelGUIActorLocal
{
	// The stencil of widgets drawn over the scene with their own colours.
	constexpr int32 OverlayStencil = 200;
	// The opacity a page pixel needs to take a hit when the material names no clip value.
	constexpr float DefaultClipValue = 0.3333f;
}

void UVornicInteractivePanelWidget::NativeOnInitialized()
{
	Super::NativeOnInitialized();
	if (!Browser)
	{
		Browser = WidgetTree ? WidgetTree->ConstructWidget<UVornicWebBrowser>(UVornicWebBrowser::StaticClass(), TEXT("Browser")) : NewObject<UVornicWebBrowser>(this);
		if (WidgetTree && !WidgetTree->RootWidget)
		{
			WidgetTree->RootWidget = Browser;
		}
	}
	// A see-through page under the viewer's loopback base, answered from the package.
	Browser->InitialURL = UVornicWebBrowser::LocalBaseUrl();
	Browser->bSupportsTransparency = true;
	Browser->bInterceptLoadRequests = true;
}

AVornicInteractivePanelGUIActor::AVornicInteractivePanelGUIActor()
{
	bReplicates = false;
	bOwnedByLocalPlayer = false;
	bBlocksMovement = false;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
}

UVornicWebBrowser* AVornicInteractivePanelGUIActor::GetBrowser() const
{
	return PanelWidget ? PanelWidget->Browser : nullptr;
}

void AVornicInteractivePanelGUIActor::Init(AVornicInteractivePanelNode* Node, bool bInMask, const FString& Html)
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	if (IsValid(Node))
	{
		OwnerNode = Node;
	}
	if (!WidgetComponent)
	{
		PanelWidget = CreateWidget<UVornicInteractivePanelWidget>(GetWorld(), UVornicInteractivePanelWidget::StaticClass());
		if (PanelWidget && !PanelWidget->Browser)
		{
			PanelWidget->NativeOnInitialized();
		}
		UVornicWebBrowser* Browser = GetBrowser();
		UVornicWebPageBridgeComponent* Bridge = IsValid(Node) ? Node->PageBridge : nullptr;
		if (Browser && Bridge)
		{
			Bridge->BindTo(Browser);
		}
		if (!Html.IsEmpty())
		{
			PendingHtml = Html;
			bHasPendingHtml = true;
		}
		if (Browser && IsValid(Node))
		{
			TWeakObjectPtr<AVornicInteractivePanelNode> WeakNode(Node);
			Browser->OnPageLoaded.AddLambda([WeakNode](bool bSuccess)
			{
				if (AVornicInteractivePanelNode* Owner = WeakNode.Get(); Owner && bSuccess)
				{
					Owner->HandlePageLoaded();
				}
			});
		}
		// The page is drawn on a see-through quad in the world at its layout size.
		WidgetComponent = NewObject<UWidgetComponent>(this, TEXT("PanelWidgetComponent"));
		WidgetComponent->SetupAttachment(GetRootComponent());
		WidgetComponent->SetMobility(EComponentMobility::Movable);
		WidgetComponent->SetWidgetSpace(EWidgetSpace::World);
		WidgetComponent->SetBlendMode(EWidgetBlendMode::Transparent);
		WidgetComponent->SetBackgroundColor(FLinearColor::Transparent);
		WidgetComponent->SetPivot(FVector2D(0.5, 0.5));
		WidgetComponent->SetDrawSize(FVector2D(1000.0, 1000.0));
		WidgetComponent->SetTwoSided(true);
		WidgetComponent->SetTickWhenOffscreen(true);
		WidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		WidgetComponent->SetCastShadow(false);
		WidgetComponent->SetWidget(PanelWidget);
		AddInstanceComponent(WidgetComponent);
		WidgetComponent->RegisterComponent();
		ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, WidgetComponent);
		LoadPendingHtml();
	}
	if (bInMask)
	{
		ApplyHeadUpSettings();
	}
}

void AVornicInteractivePanelGUIActor::ApplyHeadUpSettings()
{
	if (!WidgetComponent)
	{
		return;
	}
	// A head-up panel is drawn over the scene with its own colours and never collides with it.
	bHeadUp = true;
	WidgetComponent->SetTwoSided(false);
	WidgetComponent->SetCustomDepthStencilValue(VornicInteractivePanelGUIActorLocal::OverlayStencil);
	WidgetComponent->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Block);
	WidgetComponent->SetRenderCustomDepth(true);
	WidgetComponent->SetTranslucentSortPriority(1000);
}

void AVornicInteractivePanelGUIActor::LoadHTML(const FString& Html)
{
	PendingHtml = Html;
	bHasPendingHtml = true;
	LoadPendingHtml();
}

void AVornicInteractivePanelGUIActor::LoadPendingHtml()
{
	UVornicWebBrowser* Browser = GetBrowser();
	if (!bHasPendingHtml || !Browser || !WidgetComponent)
	{
		return;
	}
	bHasPendingHtml = false;
	Browser->LoadString(PendingHtml, UVornicWebBrowser::LocalBaseUrl());
}

void AVornicInteractivePanelGUIActor::ShowPanel(bool bShow)
{
	SetActorHiddenInGame(!bShow);
	if (WidgetComponent)
	{
		WidgetComponent->SetVisibility(bShow);
	}
}

void AVornicInteractivePanelGUIActor::ExecuteJavascript(const FString& Script)
{
	if (UVornicWebBrowser* Browser = GetBrowser())
	{
		Browser->ExecuteJavascript(Script);
	}
}

void AVornicInteractivePanelGUIActor::SetWidgetComponentsSize(FVector2D DrawSize, float RasterScale)
{
	if (UVornicWebBrowser* Browser = GetBrowser())
	{
		Browser->SetRasterScale(RasterScale);
	}
	if (WidgetComponent)
	{
		WidgetComponent->SetDrawSize(DrawSize);
		WidgetComponent->RecreatePhysicsState();
	}
}

void AVornicInteractivePanelGUIActor::BeginPlay()
{
	Super::BeginPlay();
	if (GetNetMode() != NM_DedicatedServer)
	{
		ActivateGUI();
	}
}

// Pointer --------------------------------------------------------------------------------------------

bool AVornicInteractivePanelGUIActor::ClaimsHit(const FHitResult& Hit) const
{
	if (!WidgetComponent || Hit.GetComponent() != WidgetComponent)
	{
		return false;
	}
	if (PressedPointers.Num() > 0)
	{
		return true;
	}
	const FVector2D Draw = WidgetComponent->GetDrawSize();
	if (Draw.X <= 0.0 || Draw.Y <= 0.0)
	{
		return false;
	}
	FVector2D Local;
	WidgetComponent->GetLocalHitLocation(Hit.ImpactPoint, Local);
	const FVector2D Uv(Local.X / Draw.X, Local.Y / Draw.Y);
	const AVornicInteractivePanelNode* Node = OwnerNode.Get();
	if (IsValid(Node) && Node->PageBridge && Node->PageBridge->GetHitMap().IsOnControl(Uv))
	{
		return true;
	}
	const UVornicWebBrowser* Browser = GetBrowser();
	const TOptional<uint8> Alpha = Browser ? Browser->GetAlphaAt(Uv) : TOptional<uint8>();
	if (!Alpha.IsSet())
	{
		return false;
	}
	const UMaterialInterface* Material = WidgetComponent->GetMaterial(0);
	const UMaterial* Base = Material ? Material->GetMaterial() : nullptr;
	const float Clip = Base ? Base->OpacityMaskClipValue : VornicInteractivePanelGUIActorLocal::DefaultClipValue;
	return Clip <= static_cast<float>(Alpha.GetValue()) / 255.0f;
}

bool AVornicInteractivePanelGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	return PanelWidget && TakeWidgetHit(Hit, WidgetComponent, InteractionID);
}

void AVornicInteractivePanelGUIActor::OnPress(int32 InteractionID)
{
	if (GetRecordedPointerHit(InteractionID) == WidgetComponent && WidgetComponent && GetPointerInteraction(InteractionID))
	{
		PressRecordedPointer(InteractionID, true, WidgetComponent);
		PressedPointers.Add(InteractionID);
	}
}

void AVornicInteractivePanelGUIActor::OnRelease(int32 InteractionID)
{
	PressedPointers.Remove(InteractionID);
	if (WidgetComponent)
	{
		PressRecordedPointer(InteractionID, false, WidgetComponent);
	}
}

void AVornicInteractivePanelGUIActor::EndGUIHit(int32 InteractionID)
{
	PressedPointers.Remove(InteractionID);
	if (WidgetComponent && GetRecordedPointerHit(InteractionID) == WidgetComponent)
	{
		EndRecordedPointer(InteractionID);
	}
}

void AVornicInteractivePanelGUIActor::OnMouseWheel(float Amount, int32 InteractionID)
{
	if (!WidgetComponent || GetRecordedPointerHit(InteractionID) != WidgetComponent || !FMath::IsFinite(Amount))
	{
		return;
	}
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->ScrollWheel(Amount);
	}
}
