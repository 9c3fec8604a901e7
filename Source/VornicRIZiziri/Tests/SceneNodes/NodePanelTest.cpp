// Interactive panel nodes: the page the panel loads (local style sheets and scripts removed, the
// bridge and the panel scripts in its head), the panel actor's life with the page bridge, the page
// size that follows the node's scale but not its moves, and head-up panels stretched over the view.
#include "NodeTestWorld.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Components/WidgetComponent.h"
#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "HAL/IConsoleManager.h"
#include "SceneNodes/VornicInteractivePanelNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "StereoRendering.h"

#include <limits>

using namespace VornicNodeTests;

namespace
{
	class NodePanelTest : public FNodeTest
	{
	protected:
		AVornicInteractivePanelNode* Panel(const FString& Html, AVornicTransformNode* Parent = nullptr)
		{
			AVornicInteractivePanelNode* Node = Spawn<AVornicInteractivePanelNode>(TEXT("Panel"));
			Node->Html = Html;
			Node->SetNodeMobility(EComponentMobility::Movable);
			if (Parent)
			{
				Node->SetParent_Internal(Parent, FAttachmentTransformRules::KeepRelativeTransform);
			}
			Node->FinalizeLoad();
			return Node;
		}
		static UVornicWebBrowser* Browser(const AVornicInteractivePanelNode* Node)
		{
			return IsValid(Node->PanelGUIActor) ? Node->PanelGUIActor->GetBrowser() : nullptr;
		}
		// The page that remains once the injected head is taken out again.
		static FString Authored(const AVornicInteractivePanelNode* Node)
		{
			FString Page = Node->BuildFinalHtml();
			const int32 End = Page.Find(TEXT("</script><style>"));
			const int32 VideoEnd = Page.Find(TEXT("})();</script>"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
			if (End == INDEX_NONE || VideoEnd == INDEX_NONE)
			{
				return Page;
			}
			const int32 Start = Page.Find(TEXT("<script>"));
			return Page.Left(Start) + Page.Mid(VideoEnd + 14);
		}
	};

	struct FStereoOn : IStereoRendering
	{
		bool IsStereoEnabled() const override { return true; }
		bool EnableStereo(bool) override { return true; }
		void AdjustViewRect(int32, int32&, int32&, uint32&, uint32&) const override {}
		void CalculateStereoViewOffset(const int32, FRotator&, const float, FVector&) override {}
		FMatrix GetStereoProjectionMatrix(const int32) const override { return FMatrix::Identity; }
	};
}

TEST_F(NodePanelTest, ThePageLosesItsLocalFilesAndGetsThePanelScriptsInItsHead)
{
	struct FCase
	{
		const TCHAR* Authored;
		const TCHAR* Remaining;
	};
	const FCase Cases[] = {
		// Local style sheets and the opening tags of local scripts go; web addresses stay.
		{TEXT("<link rel=\"stylesheet\" href=\"style.css\"><link href='https://cdn.example/a.css'><script src=\"app.js\"></script><p>x</p>"),
			TEXT("<link href='https://cdn.example/a.css'></script><p>x</p>")},
		// Unquoted or empty values, data and protocol-relative style sheets stay.
		{TEXT("<link href=style.css><link href=\"\"><link href=\"//cdn/x.css\"><script src=\"data:text/javascript,1\"></script><script src=x.js></script>"),
			TEXT("<link href=style.css><link href=\"\"><link href=\"//cdn/x.css\"><script src=\"data:text/javascript,1\"></script><script src=x.js></script>")},
		// Scripts from the web load over https only: plain http and protocol-relative ones go.
		{TEXT("<script src=\"http://cdn/a.js\"></script><script src='//cdn/b.js'></script><script src=\"HTTPS://cdn/c.js\"></script><link href=\"http://cdn/d.css\">"),
			TEXT("</script></script><script src=\"HTTPS://cdn/c.js\"></script><link href=\"http://cdn/d.css\">")},
		{TEXT("<LINK HREF='theme.css'><SCRIPT SRC='lib/a.js'>"), TEXT("")},
		// An element that never closes ends the search.
		{TEXT("<p>a</p><link href=\"x.css\""), TEXT("<p>a</p><link href=\"x.css\"")},
	};
	AVornicInteractivePanelNode* Node = Spawn<AVornicInteractivePanelNode>(TEXT("Page"));
	for (const FCase& Case : Cases)
	{
		Node->Html = Case.Authored;
		EXPECT_EQ(Authored(Node), FString(Case.Remaining)) << TCHAR_TO_UTF8(Case.Authored);
	}

	// The injection sits right after the head tag (not a header), or at the start without one.
	Node->Html = TEXT("<html><header>h</header><head lang=\"en\"><title>t</title></head></html>");
	const FString Page = Node->BuildFinalHtml();
	EXPECT_TRUE(Page.StartsWith(TEXT("<html><header>h</header><head lang=\"en\">") + UVornicWebPageBridgeComponent::ShimHtml() + TEXT("<style>")));
	EXPECT_TRUE(Page.EndsWith(TEXT("</script><title>t</title></head></html>")));
	EXPECT_TRUE(Page.Contains(TEXT("window.ue&&window.ue.vornicpage")));
	EXPECT_TRUE(Page.Contains(TEXT("window.__vornicVideoState")));
	Node->Html = TEXT("<p>bare</p>");
	EXPECT_TRUE(Node->BuildFinalHtml().StartsWith(UVornicWebPageBridgeComponent::ShimHtml()));
	EXPECT_TRUE(Node->BuildFinalHtml().EndsWith(TEXT("</script><p>bare</p>")));
}

TEST_F(NodePanelTest, ThePanelLoadsTheFinalPageOnceAndTheBridgeSpeaksThroughIt)
{
	AVornicInteractivePanelNode* Node = Panel(TEXT("<head></head><button>ok</button>"));
	ASSERT_TRUE(IsValid(Node->PanelGUIActor));
	EXPECT_EQ(Node->PanelGUIActor->GetAttachParentActor(), Node);
	UVornicWebBrowser* Page = Browser(Node);
	ASSERT_NE(Page, nullptr);
	// The panel began with the page the node had at its start; the final page differs, so it waits
	// for the browser's page (there is none without a drawn panel) and is handed over once.
	UVornicInteractivePanelWidget* PanelWidget = Node->PanelGUIActor->PanelWidget;
	ASSERT_NE(PanelWidget, nullptr);
	EXPECT_TRUE(Node->bHtmlLoaded);
	EXPECT_TRUE(PanelWidget->bInitialHTMLGiven);
	EXPECT_TRUE(PanelWidget->bHasPendingHTML);
	EXPECT_EQ(PanelWidget->PendingHTML, Node->BuildFinalHtml());
	PanelWidget->PendingHTML.Reset();
	Node->FinalizeLoad();
	EXPECT_TRUE(PanelWidget->PendingHTML.IsEmpty()) << "the final page is handed over once per node life";

	// The page loaded: it gets the scene's variables; the shim is in the page already and is not run again.
	EXPECT_FALSE(Node->PageBridge->HasLoadedPage());
	PanelWidget->bHasPendingHTML = false;
	PanelWidget->HandleBrowserLoaded();
	EXPECT_TRUE(Node->PageBridge->HasLoadedPage());
	EXPECT_TRUE(Page->GetExecutedScripts().ContainsByPredicate([](const FString& S) { return S.StartsWith(TEXT("window.__vornicVars={byGuid:{")); }));
	EXPECT_FALSE(Page->GetExecutedScripts().ContainsByPredicate([](const FString& S) { return S.Contains(TEXT("__vornicByUser")); }));
	Node->RunPageScript(TEXT("go()"));
	EXPECT_EQ(Page->GetExecutedScripts().Last(), TEXT("go()"));

	// The page object reaches the panel: the hit map and the video hand-over.
	UVornicWebPageJSBridge* PageObject = Cast<UVornicWebPageJSBridge>(Page->GetBoundObject(TEXT("VornicPage")));
	ASSERT_NE(PageObject, nullptr);
	PageObject->hitmap(TEXT("1000,500;100,50,300,150,0,0,10,10"));
	const FVornicPanelHitMap& Map = Node->PanelGUIActor->GetHitMap();
	EXPECT_TRUE(Map.IsOnRect(FVector2D(0.2, 0.2)));
	EXPECT_FALSE(Map.IsOnRect(FVector2D(0.5, 0.5)));
	PageObject->hitmap(TEXT("garbage;1,2,3"));
	EXPECT_EQ(Node->PanelGUIActor->GetHitMap().Rects.Num(), 2) << "a bad report keeps the last map";
	PageObject->video(TEXT("p1"), TEXT("page"), TEXT(""));
	PageObject->video(TEXT("p1:1"), TEXT("open"), TEXT("autoplay,muted;https://media.example/a.mp4"));
	PageObject->video(TEXT("p1:2"), TEXT("open"), TEXT(";file:///etc/passwd"));
	EXPECT_EQ(Node->PanelGUIActor->Videos.Num(), 1);
	PageObject->video(TEXT("p2"), TEXT("page"), TEXT(""));
	EXPECT_TRUE(Node->PanelGUIActor->Videos.IsEmpty()) << "a new document drops the old one's videos";

	// The panel shows as its node does.
	Node->SetVisibility(false, true);
	EXPECT_FALSE(Node->PanelGUIActor->GetRootComponent()->IsVisible());
	Node->SetVisibility(true, true);
	EXPECT_TRUE(Node->PanelGUIActor->GetRootComponent()->IsVisible());

	// Copies take the page and its authored size; the panel goes with its node.
	Node->PanelSize = FVector2D(3.0, 2.0);
	AVornicInteractivePanelNode* Copy = Cast<AVornicInteractivePanelNode>(Node->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Html, Node->Html);
	EXPECT_EQ(Copy->PanelSize, FVector2D(3.0, 2.0));
	AVornicInteractivePanelGUIActor* Shown = Node->PanelGUIActor;
	Node->HideGUIActor();
	EXPECT_TRUE(Shown->IsHidden());
	Node->Destroy();
	EXPECT_FALSE(IsValid(Shown));

	// A dedicated server shows no panel.
	World->GetWorld()->SetNetMode(NM_DedicatedServer);
	const AVornicInteractivePanelNode* OnServer = Panel(TEXT("<p>server</p>"));
	World->GetWorld()->SetNetMode(NM_Standalone);
	EXPECT_EQ(OnServer->PanelGUIActor, nullptr);
}

TEST_F(NodePanelTest, ThePageSizeFollowsTheNodesScaleButNotItsMoves)
{
	AVornicInteractivePanelNode* Node = Panel(TEXT("<p>x</p>"));
	Node->SetActorScale3D(FVector(2, 1, 1));
	World->Tick();
	UWidgetComponent* Widget = Node->PanelGUIActor->GetWidgetComponent();
	ASSERT_NE(Widget, nullptr);
	EXPECT_EQ(Node->Raster.BaseSize, FVector2D(1000, 500));
	EXPECT_EQ(Widget->GetDrawSize(), FVector2D(1000, 500));
	// The panel lies in the node's XY plane and keeps its world size: 2 by 1 (x 1000 pixels x 0.001).
	USceneComponent* PanelRoot = Node->PanelGUIActor->GetRootComponent();
	EXPECT_TRUE(PanelRoot->GetComponentScale().Equals(FVector(1, 0.002, 0.002), 1e-9)) << TCHAR_TO_UTF8(*PanelRoot->GetComponentScale().ToString());
	EXPECT_TRUE(PanelRoot->GetForwardVector().Equals(FVector(0, 0, 1), 1e-9));
	const double AppliedAt = Node->Raster.LastAppliedTime;

	World->TickFor(0.5f);
	Node->SetActorLocation(FVector(50, 0, 10));
	World->TickFor(0.5f);
	EXPECT_EQ(Node->Raster.LastAppliedTime, AppliedAt) << "a move does not refit the page";
	EXPECT_TRUE(PanelRoot->GetComponentLocation().Equals(FVector(50, 0, 10), 1e-6));

	// A hidden panel is refitted once its node shows again.
	Node->SetVisibility(false, true);
	Node->SetActorScale3D(FVector(1, 4, 1));
	World->Tick();
	EXPECT_EQ(Node->Raster.BaseSize, FVector2D(1000, 500)) << "a hidden panel is not refitted";
	Node->SetVisibility(true, true);
	EXPECT_EQ(Node->Raster.BaseSize, FVector2D(250, 1000));
	World->Tick();
	EXPECT_EQ(Node->Raster.BaseSize, FVector2D(250, 1000));
	EXPECT_EQ(Widget->GetDrawSize(), FVector2D(250, 1000));
	// A flat node keeps a square page; a broken scale leaves the page as it was.
	Node->SetActorScale3D(FVector(0, 1, 1));
	World->Tick();
	EXPECT_EQ(Node->Raster.BaseSize, FVector2D(1000, 1000));
	for (const double Bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
	{
		Node->SetActorScale3D(FVector(2, 1, 1));
		World->Tick();
		Node->SetActorScale3D(FVector(Bad, 1, 1));
		World->Tick();
		EXPECT_EQ(Widget->GetDrawSize(), FVector2D(1000, 500)) << Bad;
		EXPECT_EQ(Node->Raster.BaseSize, FVector2D(1000, 500)) << Bad;
	}
}

TEST_F(NodePanelTest, AHeadUpPanelCoversTheViewUnlessSwitchedOffOrInStereo)
{
	// The player looks through a camera that wears a mask; the panel hangs 100 units ahead.
	AActor* Head = World->GetWorld()->SpawnActor<AActor>();
	UCameraComponent* Camera = NewObject<UCameraComponent>(Head, TEXT("Camera"));
	Head->SetRootComponent(Camera);
	Camera->SetMobility(EComponentMobility::Movable);
	Camera->RegisterComponent();
	Camera->SetFieldOfView(90.f);
	World->LocalController->SetViewTarget(Head);
	World->Viewport->SetViewportSize(FVector2D(1600, 900));
	AVornicVRMaskNode* Mask = Spawn<AVornicVRMaskNode>(TEXT("Mask"));
	Mask->SetNodeMobility(EComponentMobility::Movable);
	Mask->GetRootComponent()->AttachToComponent(Camera, FAttachmentTransformRules::SnapToTargetNotIncludingScale);
	World->Tick();
	AVornicInteractivePanelNode* Node = Spawn<AVornicInteractivePanelNode>(TEXT("Hud"));
	Node->Html = TEXT("<p>hud</p>");
	Node->SetNodeMobility(EComponentMobility::Movable);
	Node->SetParent_Internal(Mask, FAttachmentTransformRules::KeepRelativeTransform);
	Node->SetActorRelativeLocation(FVector(100, 0, 20));
	Node->FinalizeLoad();
	World->Tick();

	const FVornicHUDFit Fit = Node->CurrentHUDFit();
	ASSERT_EQ(Fit.Camera.Get(), Camera);
	EXPECT_EQ(Fit.ViewportSize, FIntPoint(1600, 900));
	EXPECT_TRUE(Node->PanelGUIActor->IsHeadUp());
	USceneComponent* PanelRoot = Node->PanelGUIActor->GetRootComponent();
	UWidgetComponent* Widget = Node->PanelGUIActor->GetWidgetComponent();
	// On the camera's axis at the node's depth, as wide and as high as the view there.
	EXPECT_TRUE(PanelRoot->GetComponentLocation().Equals(FVector(100, 0, 0), 1e-3)) << TCHAR_TO_UTF8(*PanelRoot->GetComponentLocation().ToString());
	const double Width = Widget->GetDrawSize().X * PanelRoot->GetComponentScale().Y;
	const double Height = Widget->GetDrawSize().Y * PanelRoot->GetComponentScale().Z;
	EXPECT_NEAR(Width, 200.0, 0.5);
	EXPECT_NEAR(Height, 200.0 * 900.0 / 1600.0, 0.5);
	EXPECT_FLOAT_EQ(Node->Raster.LastScale, 1.6f) << "the page is rastered for the screen's width";

	// Switched off, the panel keeps its authored place.
	IConsoleVariable* Fill = IConsoleManager::Get().FindConsoleVariable(TEXT("Vornic.HUDPanelFillScreen"));
	ASSERT_NE(Fill, nullptr);
	Fill->Set(0);
	World->Tick();
	EXPECT_TRUE(Node->CurrentHUDFit().IsEmpty());
	EXPECT_TRUE(PanelRoot->GetComponentLocation().Equals(FVector(100, 0, 20), 1e-3));
	Fill->Set(1);
	World->Tick();
	EXPECT_TRUE(PanelRoot->GetComponentLocation().Equals(FVector(100, 0, 0), 1e-3));

	// A head-mounted display drawing in stereo fits nothing.
	GetEngineStereoRenderingDevice() = MakeShared<FStereoOn, ESPMode::ThreadSafe>();
	World->Tick();
	const bool bEmpty = Node->CurrentHUDFit().IsEmpty();
	const FVector InStereo = PanelRoot->GetComponentLocation();
	GetEngineStereoRenderingDevice().Reset();
	EXPECT_TRUE(bEmpty);
	EXPECT_TRUE(InStereo.Equals(FVector(100, 0, 20), 1e-3));
}
