#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"

#include "Blueprint/WidgetTree.h"
#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "SceneNodes/VornicInteractivePanelNode.h"

namespace
{
	// The stencil of widgets drawn over the scene with their own colours.
	constexpr int32 OverlayStencil = 200;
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
}

AVornicInteractivePanelGUIActor::AVornicInteractivePanelGUIActor()
{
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
			Browser->BindUObject(TEXT("vornicpage"), Bridge->GetPageObject());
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
	WidgetComponent->SetCustomDepthStencilValue(OverlayStencil);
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
	Browser->LoadString(PendingHtml, TEXT("about:blank"));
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
