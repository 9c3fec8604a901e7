// Web panels in the world: the interactive panel's page loads (the first page given once, later
// pages pending until the browser's page exists), its in-page videos on the engine's media player
// (commands, state written back, layout over the page's box), and the web browser panel (page shape,
// trusted origins, the address bar, the authored page with its shim). The chromium cases are skipped
// where it is not installed.
#include "../Play/PlayTestWorld.h"
#include "FakeUrlOpener.h"
#include "WebPageProbe.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/Image.h"
#include "Characters/VornicCommonCharacter.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Framework/Application/SlateApplication.h"
#include "Engine/HitResult.h"
#include "Engine/TextureRenderTarget2D.h"
#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"
#include "GUI/SceneUI/VornicPanelVideo.h"
#include "Misc/Base64.h"
#include "Misc/FileHelper.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "GUI/SceneUI/VornicWebBrowserWidget.h"
#include "GUI/VornicTextBoxWidget.h"
#include "GUI/VornicUserWidget.h"
#include "Managers/VornicHardwareManager.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "MediaPlayer.h"
#include "MediaTexture.h"
#include "MediaSoundComponent.h"
#include "Misc/OutputDeviceMemory.h"
#include "SceneNodes/VornicInteractivePanelNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "Tests/WebBrowserTestSupport.h"
#include "WebBrowserModule.h"
#include "IWebBrowserSingleton.h"

#include <gtest/gtest.h>

namespace WebPanelTestLocal
{
	using namespace VornicPlayTests;

	class WebPanelTest : public ::testing::Test
	{
	protected:
		void SetUp() override { World = std::make_unique<FPlayWorld>(); }
		void TearDown() override { World.reset(); }

		AVornicInteractivePanelGUIActor* InitPanel(const FString& InitialHTML)
		{
			AVornicInteractivePanelGUIActor* Panel = World->GetWorld()->SpawnActor<AVornicInteractivePanelGUIActor>();
			Panel->Init(nullptr, false, InitialHTML);
			return Panel;
		}

		std::unique_ptr<FPlayWorld> World;
	};
}

using WebPanelTestLocal::WebPanelTest;

TEST_F(WebPanelTest, TheFirstPageIsGivenOnceAndLaterPagesWaitForTheBrowsersPage)
{
	struct FCase
	{
		const TCHAR* Initial;
		const TCHAR* FirstLoad;
		bool bFirstLoadIgnored;
	};
	// The first load after the first page is ignored only when it repeats that page.
	const FCase Cases[] = {
		{TEXT("<p>first</p>"), TEXT("<p>first</p>"), true},
		{TEXT("<p>first</p>"), TEXT("<p>changed</p>"), false},
		{TEXT(""), TEXT("<p>first</p>"), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.FirstLoad));
		AVornicInteractivePanelGUIActor* Panel = InitPanel(Case.Initial);
		UVornicInteractivePanelWidget* Widget = Panel->PanelWidget;
		ASSERT_NE(Widget, nullptr);
		ASSERT_NE(Panel->GetBrowser(), nullptr);
		EXPECT_EQ(Panel->GetBrowser()->GetInitialContents(), FString(Case.Initial));
		EXPECT_EQ(Widget->bInitialHTMLGiven, *Case.Initial != 0);
		int32 PageLoads = 0;
		Widget->OnPageLoaded.AddLambda([&PageLoads] { ++PageLoads; });

		Panel->LoadHTML(Case.FirstLoad);
		EXPECT_EQ(Widget->bHasPendingHTML, !Case.bFirstLoadIgnored);
		Panel->LoadHTML(TEXT("<p>second</p>"));
		// Without the browser's page the HTML waits; the load that would flush it is no page load.
		EXPECT_TRUE(Widget->bHasPendingHTML);
		EXPECT_EQ(Widget->PendingHTML, FString(TEXT("<p>second</p>")));
		EXPECT_EQ(Panel->GetBrowser()->GetNumLoads(), 0);
		Widget->HandleBrowserLoaded();
		EXPECT_EQ(PageLoads, 0);
		Widget->bHasPendingHTML = false;
		Widget->HandleBrowserLoaded();
		EXPECT_EQ(PageLoads, 1);
		Panel->Destroy();
	}
}

TEST_F(WebPanelTest, APanelWithoutOwnerDrivesThisMachinesViewerControllerAndFindsALaterOne)
{
	AVornicInteractivePanelGUIActor* Panel = InitPanel(TEXT(""));
	ASSERT_NE(World->LocalController, nullptr);
	EXPECT_FALSE(Panel->GetOwningController().IsValid()) << "spawned without an owner";
	EXPECT_EQ(Panel->ResolveController(), World->LocalController);

	// The controller goes; the one that comes later is found and kept.
	World->Logout(World->LocalController);
	World->LocalController = nullptr;
	EXPECT_EQ(Panel->ResolveController(), nullptr);
	AVornicController* Later = World->AddLocalPlayer(TEXT(""));
	ASSERT_NE(Later, nullptr);
	EXPECT_EQ(Panel->ResolveController(), Later);
}

TEST_F(WebPanelTest, OnlyPointsStrictlyInsideAHitMapRectangleClaimAPageWithoutPixels)
{
	AVornicInteractivePanelGUIActor* Panel = InitPanel(TEXT("<p>v</p>"));
	Panel->SetWidgetComponentsSize(FVector2D(400, 300), 1.f);
	UWidgetComponent* Component = Panel->PanelWidgetComponent;
	auto HitAt = [Component](double X, double Y) {
		FHitResult Hit;
		Hit.Component = Component;
		Hit.ImpactPoint = Component->GetWorldLocationOfLocalPoint(FVector2D(X, Y));
		return Hit;
	};
	// The page is laid out at twice the widget's pixels: its rectangle 200..400 is the widget's 100..200.
	Panel->SetHitMap(TEXT("800,600;200,200,400,400"));
	struct FCase
	{
		double X;
		double Y;
		bool bClaims;
	};
	for (const FCase& Case : {FCase{150, 150, true}, FCase{100, 150, false}, FCase{199, 101, true}, FCase{150, 200, false}, FCase{250, 150, false}})
	{
		EXPECT_EQ(Panel->ClaimsHit(HitAt(Case.X, Case.Y)), Case.bClaims) << Case.X << "," << Case.Y;
	}
	// A report that is not finite keeps the map; a page of no size switches the rectangles off.
	Panel->SetHitMap(TEXT("800,600;nan,0,800,600"));
	EXPECT_FALSE(Panel->ClaimsHit(HitAt(50, 50)));
	Panel->SetHitMap(TEXT("0,0;0,0,800,600"));
	EXPECT_FALSE(Panel->ClaimsHit(HitAt(150, 150)));
	// Another panel's component is never claimed.
	AVornicInteractivePanelGUIActor* Other = InitPanel(TEXT(""));
	FHitResult Elsewhere = HitAt(150, 150);
	Elsewhere.Component = Other->PanelWidgetComponent;
	Panel->SetHitMap(TEXT("800,600;200,200,400,400"));
	EXPECT_TRUE(Panel->ClaimsHit(HitAt(150, 150)));
	EXPECT_FALSE(Panel->ClaimsHit(Elsewhere));
}

TEST_F(WebPanelTest, VideoCommandsFollowTheirDocumentAndTheStateReachesThePage)
{
	AVornicInteractivePanelGUIActor* Panel = InitPanel(TEXT("<p>v</p>"));
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	ASSERT_NE(Browser, nullptr);
	// The server has none of these videos.
	VornicTest::FHttpTestServer Server;
	auto Missing = [&Server](const char* Name) { return FString(UTF8_TO_TCHAR(Server.Url(std::string("/status/404?") + Name).c_str())); };
	Panel->HandlePageVideo(TEXT("k"), TEXT("page"), TEXT(""));
	EXPECT_EQ(Panel->CurrentPageKey, FString(TEXT("k")));
	// None of these makes a video.
	Panel->HandlePageVideo(TEXT("k:1"), TEXT("open"), TEXT("autoplay https://media.example/a.mp4"));
	Panel->HandlePageVideo(TEXT("k:1"), TEXT("open"), TEXT("autoplay;ftp://media.example/a.mp4"));
	Panel->HandlePageVideo(TEXT("k:1"), TEXT("open"), TEXT(";data:video/mp4;base64,AAAA"));
	Panel->HandlePageVideo(TEXT("k:9"), TEXT("play"), TEXT(""));
	EXPECT_TRUE(Panel->Videos.IsEmpty());
	EXPECT_FALSE(Panel->IsVideoTimerActive());

	// A key differing in case is the same document; a web address is opening (status 0) and its
	// picture stays collapsed.
	Panel->HandlePageVideo(TEXT("K:1"), TEXT("OPEN"), TEXT(" Loop,,bogus;") + Missing("a.mp4"));
	ASSERT_EQ(Panel->Videos.Num(), 1);
	UVornicPanelVideo* First = Panel->Videos.FindRef(TEXT("k:1"));
	ASSERT_NE(First, nullptr);
	EXPECT_FALSE(First->bFailed);
	EXPECT_FALSE(First->bPlayWanted);
	ASSERT_NE(First->Image, nullptr);
	EXPECT_EQ(First->Image->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_TRUE(Panel->IsVideoTimerActive());
	Panel->HandlePageVideo(TEXT("k:1"), TEXT("open"), TEXT("muted;") + Missing("b.mp4"));
	EXPECT_EQ(Panel->Videos.FindRef(TEXT("k:1")), First) << "a second open of an id does nothing";
	EXPECT_FALSE(First->bMuted);

	// Only "1" mutes.
	Panel->HandlePageVideo(TEXT("k:1"), TEXT("mute"), TEXT("1"));
	EXPECT_TRUE(First->bMuted);
	Panel->HandlePageVideo(TEXT("k:1"), TEXT("mute"), TEXT("true"));
	EXPECT_FALSE(First->bMuted);
	Panel->HandlePageVideo(TEXT("k:2"), TEXT("open"), TEXT("muted,AUTOPLAY;") + Missing("c.webm"));
	ASSERT_EQ(Panel->Videos.Num(), 2);
	EXPECT_TRUE(Panel->Videos.FindRef(TEXT("k:2"))->bMuted);
	EXPECT_EQ(AVornicInteractivePanelGUIActor::BuildVideoStateScript(Panel->Videos),
		FString(TEXT("window.__vornicVideoState&&window.__vornicVideoState({'k:1':[0,0.00,0.00,0,0,0],'k:2':[0,0.00,0.00,1,0,0],});")));
	Panel->PushVideoState();
	ASSERT_FALSE(Browser->GetExecutedScripts().IsEmpty());
	EXPECT_TRUE(Browser->GetExecutedScripts().Last().StartsWith(TEXT("window.__vornicVideoState&&")));
	// Not found there: both fail (status 2) and the page is told.
	ASSERT_TRUE(VornicTests::PumpUntil([&] {
		World->Tick(0.02f);
		return First->bFailed && Panel->Videos.FindRef(TEXT("k:2"))->bFailed;
	}, 30.0));
	World->TickFor(0.3f);
	EXPECT_TRUE(Browser->GetExecutedScripts().Last().Contains(TEXT("'k:1':[0,0.00,0.00,0,2,0],'k:2':[0,0.00,0.00,1,2,0],")));
	EXPECT_EQ(First->Image->GetVisibility(), ESlateVisibility::Collapsed);

	// Closing the last video: the next tick of the timer stops it and sends nothing. What a video
	// made goes with it (the panel lives on).
	const UObject* Made[] = {First, First->Player, First->Texture, First->Image};
	Panel->HandlePageVideo(TEXT("k:1"), TEXT("close"), TEXT(""));
	Panel->HandlePageVideo(TEXT("k:2"), TEXT("close"), TEXT(""));
	EXPECT_TRUE(Panel->Videos.IsEmpty());
	EXPECT_EQ(First->Image, nullptr);
	for (const UObject* Object : Made)
	{
		ASSERT_NE(Object, nullptr);
		EXPECT_TRUE(Object->IsGarbage()) << TCHAR_TO_UTF8(*Object->GetName());
	}
	const int32 Sent = Browser->GetExecutedScripts().Num();
	EXPECT_TRUE(Panel->IsVideoTimerActive());
	World->TickFor(0.3f);
	EXPECT_FALSE(Panel->IsVideoTimerActive());
	EXPECT_EQ(Browser->GetExecutedScripts().Num(), Sent);

	// A new document's first command closes the previous one's videos.
	Panel->HandlePageVideo(TEXT("k:3"), TEXT("open"), TEXT(";") + Missing("d.mp4"));
	ASSERT_EQ(Panel->Videos.Num(), 1);
	Panel->HandlePageVideo(TEXT("z"), TEXT("page"), TEXT(""));
	EXPECT_TRUE(Panel->Videos.IsEmpty());
	EXPECT_EQ(Panel->CurrentPageKey, FString(TEXT("z")));
}

TEST_F(WebPanelTest, AVideoIsShownWholeAndCentredInItsAreaOnlyWhileWantedAndRestartsAtItsEnd)
{
	VornicTests::FScratchFolder Folder("vornic-panel-video");
	ASSERT_TRUE(Folder.IsValid());
	// Two seconds of a 16:9 picture.
	if (!Folder.Run("ffmpeg -nostdin -y -f lavfi -i testsrc=size=64x36:rate=25 -t 2 -c:v mpeg4 -q:v 2 -pix_fmt yuv420p clip.mp4"))
	{
		GTEST_SKIP() << "ffmpeg could not make a clip";
	}
	AVornicInteractivePanelGUIActor* Panel = InitPanel(TEXT("<p>v</p>"));
	UVornicPanelVideo* Video = NewObject<UVornicPanelVideo>(Panel);
	Video->Open(Panel->PanelWidget, Panel->PanelWidgetComponent, UTF8_TO_TCHAR(Folder.Path("clip.mp4").c_str()), false, false, false);
	ASSERT_FALSE(Video->bFailed);
	ASSERT_NE(Video->Sound, nullptr);
	EXPECT_EQ(Video->Sound->GetAttachParent(), Panel->PanelWidgetComponent);
	Video->Player->Tick(0.f);
	ASSERT_TRUE(Video->Player->IsReady());

	// Placed but not wanted yet: collapsed; a square area shows the whole width, centred vertically.
	Video->SetArea(TEXT("400,400;0,0,400,400"));
	EXPECT_EQ(Video->Image->GetVisibility(), ESlateVisibility::Collapsed);
	Video->Play();
	EXPECT_TRUE(Video->Player->IsPlaying());
	EXPECT_EQ(Video->Image->GetVisibility(), ESlateVisibility::HitTestInvisible);
	const UCanvasPanelSlot* Slot = Cast<UCanvasPanelSlot>(Video->Image->Slot);
	ASSERT_NE(Slot, nullptr);
	EXPECT_NEAR(Slot->GetAnchors().Minimum.X, 0.0, 1e-6);
	EXPECT_NEAR(Slot->GetAnchors().Maximum.X, 1.0, 1e-6);
	EXPECT_NEAR(Slot->GetAnchors().Minimum.Y, 0.21875, 1e-6);
	EXPECT_NEAR(Slot->GetAnchors().Maximum.Y, 0.78125, 1e-6);
	EXPECT_EQ(Video->Refresh(), FString(TEXT("[1,0.00,2.00,0,1,1]")));

	// An area of no width collapses the picture while it plays; a malformed area is ignored.
	Video->SetArea(TEXT("400,400;100,0,100,400"));
	EXPECT_EQ(Video->Image->GetVisibility(), ESlateVisibility::Collapsed);
	Video->SetArea(TEXT("400,400;0,0,400"));
	EXPECT_EQ(Video->AreaMax, FVector2D(100, 400));

	// At its end (within 0.05 s) a play starts from the beginning.
	Video->Pause();
	Video->Player->Seek(FTimespan::FromSeconds(1.97));
	Video->Play();
	EXPECT_LT(Video->Player->GetTime().GetTotalSeconds(), 0.01);
	Video->Close();
	EXPECT_EQ(Video->Sound, nullptr);
	EXPECT_EQ(Video->Image, nullptr);
}

TEST_F(WebPanelTest, ThePageShapeGivesTheDrawSizeAndScale)
{
	AVornicWebBrowserGUIActor* Panel = World->GetWorld()->SpawnActor<AVornicWebBrowserGUIActor>();
	struct FCase
	{
		float Height;
		float Width;
		FVector2D Draw;
		FVector Scale;
	};
	const FCase Cases[] = {
		{9.f, 16.f, FVector2D(1024, 576), FVector(1.0 / 1024, 1.0 / 1024, 1.0 / 576)},
		{16.f, 9.f, FVector2D(576, 1024), FVector(1.0 / 1024, (16.0 / 9.0) / 1024, 1.0 / 1024)},
		{1.f, 1.f, FVector2D(1024, 1024), FVector(1.0 / 1024)},
		{0.f, 16.f, FVector2D(1024, 1024), FVector(0.001)},
		{9.f, -1.f, FVector2D(1024, 1024), FVector(0.001)},
	};
	for (const FCase& Case : Cases)
	{
		Panel->UpdateAspectRatio(Case.Height, Case.Width);
		EXPECT_TRUE(Panel->WebBrowserWidgetComponent->GetDrawSize().Equals(Case.Draw, 1e-3)) << Case.Height << "x" << Case.Width;
		EXPECT_TRUE(Panel->GetActorRelativeScale3D().Equals(Case.Scale, 1e-9)) << Case.Height << "x" << Case.Width;
	}
}

TEST_F(WebPanelTest, EveryPanelsPageGetsANewRenderTargetForANewSizeAndKeepsItOtherwise)
{
	AVornicInteractivePanelGUIActor* Interactive = InitPanel(TEXT(""));
	AVornicWebBrowserGUIActor* Browser = World->GetWorld()->SpawnActor<AVornicWebBrowserGUIActor>();
	ASSERT_NE(Interactive, nullptr);
	ASSERT_NE(Browser, nullptr);
	for (UWidgetComponent* Component : {Interactive->GetWidgetComponent(), Browser->WebBrowserWidgetComponent, Browser->NativeWebBrowserLayoutComponent})
	{
		ASSERT_NE(Component, nullptr);
		const FString Name = Component->GetName();
		Component->UpdateRenderTarget(FIntPoint(100, 50));
		UTextureRenderTarget2D* First = Component->GetRenderTarget();
		ASSERT_NE(First, nullptr) << TCHAR_TO_UTF8(*Name);
		for (const FIntPoint Same : {FIntPoint(100, 50), FIntPoint(0, 50), FIntPoint(100, 0)})
		{
			Component->UpdateRenderTarget(Same);
			EXPECT_EQ(Component->GetRenderTarget(), First) << TCHAR_TO_UTF8(*Name) << " " << Same.X << "x" << Same.Y;
		}
		Component->UpdateRenderTarget(FIntPoint(200, 120));
		UTextureRenderTarget2D* Second = Component->GetRenderTarget();
		ASSERT_NE(Second, nullptr) << TCHAR_TO_UTF8(*Name);
		EXPECT_NE(Second, First) << TCHAR_TO_UTF8(*Name) << ": a new target, not a resized one";
		EXPECT_EQ(Second->SizeX, 200) << TCHAR_TO_UTF8(*Name);
		EXPECT_EQ(Second->SizeY, 120) << TCHAR_TO_UTF8(*Name);
		EXPECT_EQ(First->SizeX, 100) << TCHAR_TO_UTF8(*Name) << ": the old target is left as it was";
	}
}

TEST(WebBrowserPanel, OnlyWebAddressesHaveAnOrigin)
{
	const TPair<const TCHAR*, const TCHAR*> Cases[] = {
		{TEXT("https://Example.org:8443/a/b?c#d"), TEXT("https://example.org:8443")},
		{TEXT(" HTTP://user:secret@host.test/x "), TEXT("http://host.test")},
		{TEXT("http://127.0.0.1"), TEXT("http://127.0.0.1")},
		{TEXT("file:///etc/passwd"), TEXT("")},
		{TEXT("javascript:alert(1)"), TEXT("")},
		{TEXT("http:///nohost"), TEXT("")},
		{TEXT("https://exa mple.org/"), TEXT("")},
		{TEXT("example.org"), TEXT("")},
		{TEXT(""), TEXT("")},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(AVornicWebBrowserGUIActor::OriginOf(Case.Key), FString(Case.Value)) << TCHAR_TO_UTF8(Case.Key);
	}
}

TEST_F(WebPanelTest, TheAddressBarShowsForAddressesOnlyAndOnlyWebAddressesLoad)
{
	World->GameState->StartScene();
	AVornicWebBrowserGUIActor* Panel = World->GetWorld()->SpawnActor<AVornicWebBrowserGUIActor>();
	UVornicWebBrowserWidget* Widget = Panel->GetWebBrowserWidget();
	ASSERT_NE(Widget, nullptr) << "the desktop design makes the widget";
	ASSERT_NE(Widget->URLBoarder, nullptr);
	ASSERT_NE(Widget->URL_TextBox, nullptr);
	ASSERT_NE(Widget->RasterScaleBox, nullptr);
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	ASSERT_NE(Browser, nullptr);
	EXPECT_TRUE(Browser->bInterceptLoadRequests);
	EXPECT_TRUE(Panel->bBrowserShown);
	EXPECT_TRUE(Panel->WebBrowserWidgetComponent->GetVisibleFlag());

	Panel->ShowURL(true);
	Panel->URL = TEXT("https://example.org/start");
	Panel->LoadContent();
	EXPECT_EQ(Widget->URLBoarder->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Widget->URL_TextBox->GetText().ToString(), FString(TEXT("https://example.org/start")));
	EXPECT_EQ(Browser->GetLoadedUrl(), FString(TEXT("https://example.org/start")));
	const int32 Loads = Browser->GetNumLoads();

	// A typed address loads; one that is no web address is refused like the panel's own.
	Widget->URL_TextBox->SetText(FText::FromString(TEXT("https://example.org/typed")));
	Widget->OnTextCommitted();
	EXPECT_EQ(Browser->GetLoadedUrl(), FString(TEXT("https://example.org/typed")));
	Widget->OnWritingDone(FText::FromString(TEXT("file:///etc/passwd")));
	Panel->URL = TEXT("javascript:alert(1)");
	Panel->LoadContent();
	EXPECT_EQ(Browser->GetNumLoads(), Loads + 1);
	EXPECT_EQ(Browser->GetLoadedUrl(), FString(TEXT("https://example.org/typed")));

	// An authored page never shows the address bar, and waits for the browser's page.
	Panel->HTML = TEXT("<p>authored</p>");
	Panel->LoadContent();
	EXPECT_EQ(Widget->URLBoarder->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_TRUE(Widget->bHtmlPending);
	EXPECT_EQ(Widget->PendingHtml, FString(TEXT("<p>authored</p>"))) << "no bridge, no shim";

	// The close button closes the panel itself (on every machine) on the next frame.
	TWeakObjectPtr<AVornicWebBrowserGUIActor> Weak(Panel);
	Widget->OnCloseBrowserClicked();
	EXPECT_TRUE(Weak.IsValid());
	World->TickFor(0.1f);
	EXPECT_TRUE(!Weak.IsValid() || Weak->IsActorBeingDestroyed());
}

TEST_F(WebPanelTest, AnAddressPageGetsTheShimAfterItsLoadAndAnAuthoredPageCarriesItInItsHead)
{
	World->MakeMainDocument();
	World->GameState->StartScene();
	AVornicWebBrowserNode* Node = World->GetWorld()->SpawnActor<AVornicWebBrowserNode>();
	ASSERT_TRUE(IsValid(Node->WebBrowserGUIActor));
	UVornicWebBrowserWidget* Widget = Node->WebBrowserGUIActor->GetWebBrowserWidget();
	ASSERT_NE(Widget, nullptr);
	UVornicWebBrowser* Browser = Node->WebBrowserGUIActor->GetBrowser();
	auto ShimRuns = [Browser] {
		return Browser->GetExecutedScripts().FilterByPredicate([](const FString& S) { return S == UVornicWebPageBridgeComponent::ShimScript(); }).Num();
	};

	Node->SetURL(TEXT("https://docs.example.org:8080/manual?token=1"));
	EXPECT_EQ(Node->PageBridge->TrustedOrigin, FString(TEXT("https://docs.example.org:8080")));
	Widget->HandleBrowserLoaded();
	EXPECT_EQ(ShimRuns(), 1);
	EXPECT_TRUE(Node->PageBridge->HasLoadedPage());

	Node->SetHTML(TEXT("<html><head><title>t</title></head><body></body></html>"));
	EXPECT_TRUE(Widget->PendingHtml.StartsWith(TEXT("<html><head>") + UVornicWebPageBridgeComponent::ShimHtml()));
	Widget->bHtmlPending = false;
	const int32 Before = Browser->GetExecutedScripts().Num();
	Widget->HandleBrowserLoaded();
	EXPECT_EQ(ShimRuns(), 1) << "the authored page is not given the shim a second time";
	EXPECT_GT(Browser->GetExecutedScripts().Num(), Before) << "the variables are written into it";
}

TEST_F(WebPanelTest, OnATouchScreenTheOpenButtonShowsThePageFullScreenAndItsCloseKeepsThePanel)
{
	World->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
	World->GameState->StartScene();
	AVornicWebBrowserGUIActor* Panel = World->GetWorld()->SpawnActor<AVornicWebBrowserGUIActor>();
	UVornicWebBrowserWidget* Widget = Panel->GetWebBrowserWidget();
	ASSERT_NE(Widget, nullptr);
	ASSERT_NE(Panel->NativeBrowserWidget, nullptr);
	EXPECT_EQ(Panel->GetShownWidgetComponent(), Panel->NativeWebBrowserLayoutComponent);
	EXPECT_EQ(Panel->NativeWebBrowserLayoutComponent->GetWidget(), Panel->NativeBrowserWidget);
	EXPECT_EQ(Panel->WebBrowserWidgetComponent->GetWidget(), nullptr) << "nothing is drawn in the world";
	EXPECT_FALSE(Panel->WebBrowserWidgetComponent->GetVisibleFlag());
	EXPECT_TRUE(Panel->NativeWebBrowserLayoutComponent->GetVisibleFlag());

	UButton* Open = Cast<UButton>(Panel->NativeBrowserWidget->GetWidgetFromName(TEXT("OpenBrowserButt")));
	ASSERT_NE(Open, nullptr);
	Open->OnClicked.Broadcast();
	EXPECT_TRUE(Widget->bOpenedIn2D);
	EXPECT_TRUE(Widget->IsInViewport());
	Widget->OnCloseBrowserClicked();
	EXPECT_FALSE(Widget->IsInViewport());
	World->TickFor(0.1f);
	EXPECT_TRUE(IsValid(Panel) && !Panel->IsActorBeingDestroyed()) << "the full-screen close keeps the panel";
}

namespace WebPanelTestLocal
{
	// Chromium pages of panels in a ticking world.
	class WebPanelBrowserTest : public WebPanelTest
	{
	protected:
		void SetUp() override
		{
			if (!VornicTests::IsChromiumInstalled())
			{
				GTEST_SKIP() << "chromium is not installed";
			}
			WebPanelTest::SetUp();
			World->MakeMainDocument();
			Probe = NewObject<UWebPageProbe>(GetTransientPackage());
			Probe->AddToRoot();
		}
		void TearDown() override
		{
			if (Probe)
			{
				Probe->RemoveFromRoot();
				WebPanelTest::TearDown();
				IWebBrowserModule::Get().GetSingleton()->Shutdown();
			}
		}
		// Frames (which draw the panels and so make their pages) and the browser's own work.
		bool TickUntil(const std::function<bool()>& Done, double Seconds = 30.0)
		{
			return VornicTests::PumpPages([&] {
				World->Tick(0.02f);
				return Done();
			}, Seconds);
		}
		// What the page answers through the probe, as the newest call with the prefix.
		FString Ask(UVornicWebBrowser* Browser, const FString& Prefix, const FString& Expression)
		{
			Probe->Calls.Reset();
			Browser->ExecuteJavascript(FString::Printf(TEXT("window.ue.probe.pressed('%s'+(%s));"), *Prefix, *Expression));
			FString Answer;
			TickUntil([&] {
				const FString* Found = Probe->Calls.FindByPredicate([&](const FString& C) { return C.StartsWith(Prefix); });
				Answer = Found ? Found->Mid(Prefix.Len()) : FString();
				return Found != nullptr;
			}, 15.0);
			return Answer;
		}

		// The user's desktop character, pointing with its widget interaction.
		AVornicCommonCharacter* SpawnPointingUser()
		{
			AVornicCommonCharacter* User = World->GetWorld()->SpawnActor<AVornicCommonCharacter>();
			if (User)
			{
				World->LocalController->Possess(User);
				User->SetWidgetInteractionActive(true, 0);
			}
			return User;
		}

		// Hits on a panel's component at points of its page (page pixels, as the page measures them).
		struct FPageHits
		{
			FPageHits(WebPanelBrowserTest& Test, UWidgetComponent* InComponent, UVornicWebBrowser* Browser) : Component(InComponent)
			{
				FString Width;
				FString Height;
				Test.Ask(Browser, TEXT("size:"), TEXT("innerWidth+','+innerHeight")).Split(TEXT(","), &Width, &Height);
				PageSize = FVector2D(FCString::Atod(*Width), FCString::Atod(*Height));
			}
			FHitResult At(double X, double Y) const
			{
				FHitResult Hit;
				Hit.Component = Component;
				Hit.bBlockingHit = true;
				const FVector2D Draw = Component->GetDrawSize();
				Hit.ImpactPoint = Hit.Location = Component->GetWorldLocationOfLocalPoint(FVector2D(X * Draw.X / PageSize.X, Y * Draw.Y / PageSize.Y));
				Hit.TraceStart = Hit.Location + 100.0 * Component->GetForwardVector();
				Hit.TraceEnd = Hit.Location - 100.0 * Component->GetForwardVector();
				return Hit;
			}
			UWidgetComponent* Component;
			FVector2D PageSize = FVector2D(1.0, 1.0);
		};

		// The panel of a new interactive panel node showing the HTML, its browser holding the probe;
		// null (a failure) without panel or browser.
		AVornicInteractivePanelGUIActor* PanelShowing(const FString& Html)
		{
			AVornicInteractivePanelNode* Node = World->GetWorld()->SpawnActor<AVornicInteractivePanelNode>();
			PanelNode = Node;
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->Html = Html;
			Node->FinalizeLoad();
			AVornicInteractivePanelGUIActor* Panel = Node->PanelGUIActor;
			if (!IsValid(Panel) || !Panel->GetBrowser())
			{
				ADD_FAILURE() << "the node has no panel with a browser";
				return nullptr;
			}
			Panel->GetBrowser()->BindUObject(TEXT("probe"), Probe);
			return Panel;
		}

		UWebPageProbe* Probe = nullptr;
		// The node of the last panel made by PanelShowing: it owns the panel, which goes with it.
		AVornicInteractivePanelNode* PanelNode = nullptr;
	};
}

using WebPanelTestLocal::WebPanelBrowserTest;

TEST_F(WebPanelBrowserTest, TheHitMapOfThePanelScriptMatchesTheElementsBoxes)
{
	AVornicInteractivePanelGUIActor* Panel = PanelShowing(TEXT(
		"<head></head><body style='margin:0'>"
		"<button style='position:absolute;left:10.4px;top:20px;width:100px;height:30px'>b</button>"
		"<a href='#' style='position:absolute;left:200px;top:20px;width:50px;height:20px;display:block'>a</a>"
		"<input style='position:absolute;left:10px;top:80px;width:90px;height:20px'>"
		"<select style='position:absolute;left:150px;top:80px;width:60px;height:20px'><option>x</option></select>"
		"<textarea style='position:absolute;left:10px;top:120px;width:90px;height:40px'></textarea>"
		"<div onclick='1' style='position:absolute;left:300px;top:20px;width:40px;height:40px'></div>"
		"<span data-editable='1' style='position:absolute;left:300px;top:100px;width:40px;height:10px;display:block'></span>"
		"<div data-vornic-video='k:1' style='position:absolute;left:400px;top:20px;width:160px;height:90px'></div>"
		"<button style='position:absolute;left:10px;top:200px;width:50px;height:20px;visibility:hidden'>h</button>"
		"<button style='position:absolute;left:80px;top:200px;width:50px;height:20px;pointer-events:none'>p</button>"
		"<button style='position:absolute;left:150px;top:200px;width:0;height:20px;padding:0;border:0'></button>"
		"<span data-editable='0' style='position:absolute;left:300px;top:200px;width:40px;height:10px;display:block'></span>"
		"</body>"));
	ASSERT_NE(Panel, nullptr);
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	ASSERT_TRUE(TickUntil([&] { return Panel->GetHitMap().Rects.Num() == 8; })) << Panel->GetHitMap().Rects.Num();

	// The page's own boxes of the pressable elements, rounded as the page reports them.
	const FString Boxes = Ask(Browser, TEXT("boxes:"),
		TEXT("Array.from(document.querySelectorAll('button,a,input,select,textarea,[onclick],[data-editable=\"1\"],[data-vornic-video]'))"
			 ".filter(e=>{const r=e.getBoundingClientRect(),s=getComputedStyle(e);return r.width>0&&r.height>0&&s.visibility!=='hidden'&&s.pointerEvents!=='none';})"
			 ".map(e=>{const r=e.getBoundingClientRect();return [r.left,r.top,r.right,r.bottom].map(Math.round).join(',');}).join(';')+'|'+innerWidth+','+innerHeight"));
	FString Rects;
	FString Viewport;
	ASSERT_TRUE(Boxes.Split(TEXT("|"), &Rects, &Viewport)) << TCHAR_TO_UTF8(*Boxes);
	TArray<FString> Expected;
	Rects.ParseIntoArray(Expected, TEXT(";"), true);
	const FVornicPanelHitMap& Map = Panel->GetHitMap();
	EXPECT_EQ(FString::Printf(TEXT("%.0f,%.0f"), Map.PageSize.X, Map.PageSize.Y), Viewport);
	TArray<FString> Got;
	for (const FBox2D& Rect : Map.Rects)
	{
		Got.Add(FString::Printf(TEXT("%.0f,%.0f,%.0f,%.0f"), Rect.Min.X, Rect.Min.Y, Rect.Max.X, Rect.Max.Y));
	}
	EXPECT_EQ(FString::Join(Got, TEXT(";")), FString::Join(Expected, TEXT(";")));
	EXPECT_TRUE(Got.Contains(TEXT("10,20,110,50"))) << "the page rounds 10.4 to 10";

	// A change of the document is reported again.
	Browser->ExecuteJavascript(TEXT("document.querySelector('textarea').remove();"));
	EXPECT_TRUE(TickUntil([&] { return Panel->GetHitMap().Rects.Num() == 7; }));
}

TEST_F(WebPanelBrowserTest, AnAuthoredBrowserPageLoadsAfterTheTriggerLoadWithTheBridgeAndTheVariables)
{
	World->GameState->StartScene();
	AVornicWebBrowserNode* Node = World->GetWorld()->SpawnActor<AVornicWebBrowserNode>();
	ASSERT_TRUE(IsValid(Node->WebBrowserGUIActor));
	AVornicWebBrowserGUIActor* Panel = Node->WebBrowserGUIActor;
	UVornicWebBrowserWidget* Widget = Panel->GetWebBrowserWidget();
	ASSERT_NE(Widget, nullptr);
	int32 PageLoads = 0;
	Widget->OnPageLoaded.AddLambda([&PageLoads] { ++PageLoads; });
	Node->SetHTML(TEXT("<html><head></head><body><p id='p'>authored</p></body></html>"));
	EXPECT_TRUE(Widget->bHtmlPending);
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	Browser->BindUObject(TEXT("probe"), Probe);

	ASSERT_TRUE(TickUntil([&] { return PageLoads == 1; }));
	EXPECT_FALSE(Widget->bHtmlPending);
	EXPECT_TRUE(Node->PageBridge->HasLoadedPage());
	EXPECT_EQ(Ask(Browser, TEXT("page:"), TEXT("document.getElementById('p').textContent+','+typeof window.ue.vornicpage+','+typeof window.__vornicVars")),
		FString(TEXT("authored,object,object")));
	EXPECT_EQ(PageLoads, 1) << "the trigger load is not the page's load";
}

TEST_F(WebPanelBrowserTest, AVideoThePageCannotPlayIsHandedOverAndItsStateComesBack)
{
	VornicTests::FScratchFolder Folder("vornic-page-video");
	ASSERT_TRUE(Folder.IsValid());
	// A container and codec the page's browser does not play; the viewer's player does.
	if (!Folder.Run("ffmpeg -nostdin -y -f lavfi -i testsrc=size=64x36:rate=25 -t 2 -c:v mpeg4 -q:v 2 -pix_fmt yuv420p clip.avi"))
	{
		GTEST_SKIP() << "ffmpeg could not make a clip";
	}
	VornicTest::FHttpTestServer Server;
	const FString Missing = UTF8_TO_TCHAR(Server.Url("/status/404").c_str());
	const FString Served = UTF8_TO_TCHAR(Server.Url("/file?path=" + Folder.Path("clip.avi")).c_str());
	// One source the server does not have, one the page cannot decode, one that is no web address.
	AVornicInteractivePanelGUIActor* Panel = PanelShowing(FString::Printf(TEXT(
		"<head></head><body style='margin:0'>"
		"<video id='v' src='%s' controls muted style='width:320px;height:180px'></video>"
		"<video id='w' src='%s' controls style='width:320px;height:180px'></video>"
		"<video id='d' src='data:video/mp4;base64,AAAA'></video>"
		"</body>"), *Missing, *Served));
	ASSERT_NE(Panel, nullptr);
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	ASSERT_TRUE(TickUntil([&] { return Panel->Videos.Num() == 2; }));
	auto VideoOf = [&](const FString& Url) -> UVornicPanelVideo* {
		for (const TPair<FString, UVornicPanelVideo*>& Entry : Panel->Videos)
		{
			if (Entry.Value->Player && Entry.Value->Player->GetUrl() == Url)
			{
				EXPECT_TRUE(Entry.Key.StartsWith(Panel->CurrentPageKey + TEXT(":")));
				return Entry.Value;
			}
		}
		return nullptr;
	};
	UVornicPanelVideo* Gone = VideoOf(Missing);
	UVornicPanelVideo* Playable = VideoOf(Served);
	ASSERT_NE(Gone, nullptr);
	ASSERT_NE(Playable, nullptr);
	EXPECT_TRUE(Gone->bMuted);
	EXPECT_FALSE(Playable->bMuted);
	ASSERT_TRUE(TickUntil([&] { return Gone->bFailed && Playable->Player->IsReady(); }));
	EXPECT_FALSE(Playable->bFailed);
	EXPECT_EQ(Playable->Player->GetVideoTrackDimensions(), FIntPoint(64, 36));

	// The state written back marks only the missing one failed in the page; the data video was never
	// handed over.
	auto NoteShown = [](const TCHAR* Id) {
		return FString(TEXT("Array.from(document.getElementById('")) + Id
			+ TEXT("').querySelectorAll('div')).some(d=>d.textContent==='Video unavailable'&&d.style.display==='block')");
	};
	ASSERT_TRUE(TickUntil([&] { return Ask(Browser, TEXT("note:"), NoteShown(TEXT("v"))) == TEXT("true"); }));
	EXPECT_EQ(Ask(Browser, TEXT("served:"), NoteShown(TEXT("w"))), FString(TEXT("false")));
	EXPECT_EQ(Ask(Browser, TEXT("left:"), TEXT("document.querySelectorAll('video').length+','+document.getElementById('d').textContent")),
		FString(TEXT("0,Video unavailable")));

	// Played, it says so in its state.
	Playable->Play();
	ASSERT_TRUE(TickUntil([&] { return Playable->Player->IsPlaying(); }));
	EXPECT_TRUE(Playable->Refresh().StartsWith(TEXT("[1,")));
	EXPECT_EQ(Panel->Videos.Num(), 2);
}

// What the page script hands over and how: a video muted by default goes over muted; the mute button
// pressed before any state came back follows the element's own muted flag; a video whose first of
// two sources is missing plays its second in the page; a video without any address stays as it is;
// a hidden video's area is empty.
TEST_F(WebPanelBrowserTest, ThePageHandsOverOnlyVideosItCannotPlayWithTheirMutedFlagsAndNoAreaWhileHidden)
{
	VornicTests::FScratchFolder Folder("vornic-page-video-kinds");
	ASSERT_TRUE(Folder.IsValid());
	const bool bHasWebm = Folder.Run("ffmpeg -nostdin -y -f lavfi -i testsrc=size=64x36:rate=25 -t 2 -c:v libvpx -b:v 200k clip.webm");
	VornicTest::FHttpTestServer Server;
	const auto Missing = [&Server](const char* Name) { return FString(UTF8_TO_TCHAR(Server.Url(std::string("/missing-") + Name + ".mp4").c_str())); };
	// The page's own player takes a data address (a web address of the test server would be upgraded
	// to https as mixed content and fail).
	TArray<uint8> Clip;
	FString Playable = TEXT("data:video/webm;base64,");
	if (bHasWebm && FFileHelper::LoadFileToArray(Clip, UTF8_TO_TCHAR(Folder.Path("clip.webm").c_str())))
	{
		Playable += FBase64::Encode(Clip);
	}
	AVornicInteractivePanelGUIActor* Panel = PanelShowing(FString::Printf(TEXT(
		"<head></head><body style='margin:0'>"
		"<video id='b' src='%s' controls muted style='width:320px;height:180px'></video>"
		"<video id='c' style='width:320px;height:180px'><source src='%s' type='video/webm'><source src='%s' type='video/webm'></video>"
		"<video id='n' style='width:160px;height:90px'><source type='video/mp4'></video>"
		"<video id='h' src='%s' style='visibility:hidden;width:160px;height:90px'></video>"
		"<div id='slot'></div>"
		"<script>"
		"document.addEventListener('error',function(ev){if(ev.target&&ev.target.id==='b'){"
		"var box=document.querySelector('#b[data-vornic-video]');var bs=box?box.querySelectorAll('button'):[];if(bs.length){bs[bs.length-1].click();}}},true);"
		"var a=document.createElement('video');a.id='a';a.defaultMuted=true;a.style.cssText='width:160px;height:90px';a.src='%s';"
		"document.getElementById('slot').appendChild(a);"
		"</script></body>"),
		*Missing("b"), *Missing("c"), *Playable, *Missing("h"), *Missing("a")));
	ASSERT_NE(Panel, nullptr);
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	const auto VideoOf = [&](const FString& Url) -> UVornicPanelVideo* {
		for (const TPair<FString, UVornicPanelVideo*>& Entry : Panel->Videos)
		{
			if (Entry.Value->Player && Entry.Value->Player->GetUrl() == Url)
			{
				return Entry.Value;
			}
		}
		return nullptr;
	};
	ASSERT_TRUE(TickUntil([&] { return VideoOf(Missing("a")) && VideoOf(Missing("b")) && VideoOf(Missing("h")); }));
	EXPECT_TRUE(VideoOf(Missing("a"))->bMuted) << "muted by default goes over muted";
	EXPECT_TRUE(TickUntil([&] { return !VideoOf(Missing("b"))->bMuted; }, 10.0)) << "a muted video's first press of its mute button unmutes it";
	UVornicPanelVideo* Hidden = VideoOf(Missing("h"));
	ASSERT_TRUE(TickUntil([&] { return Hidden->bHasArea; }));
	EXPECT_EQ(Hidden->AreaMin, FVector2D(0, 0));
	EXPECT_EQ(Hidden->AreaMax, FVector2D(0, 0)) << "a hidden video has no area";
	EXPECT_EQ(Ask(Browser, TEXT("n:"), TEXT("document.getElementById('n').tagName")), FString(TEXT("VIDEO"))) << "a video without an address is left alone";
	if (!Clip.IsEmpty())
	{
		// The page loads its second source (the first one's error comes first).
		FString Second;
		for (int32 Try = 0; Try < 100 && Second != TEXT("VIDEO,true"); ++Try)
		{
			Second = Ask(Browser, TEXT("c:"), TEXT("(function(){var v=document.getElementById('c');return v.tagName+','+(v.readyState>=1);})()"));
		}
		EXPECT_EQ(Second, FString(TEXT("VIDEO,true"))) << "the page plays its second source itself";
		EXPECT_EQ(VideoOf(Missing("c")), nullptr) << "not handed over at its first source's error";
	}
}

TEST_F(WebPanelBrowserTest, AHostilePagesFloodStartsFewOutsideProgramsAndVideosLogsEachKindOnceAndNoPassword)
{
	VornicTests::FFakeUrlOpener Opener;
	ASSERT_TRUE(Opener.IsValid());
	VornicTest::FHttpTestServer Server;
	const FString Secret = TEXT("s3cret-pw");
	// Videos the server does not have, behind credentials in their address.
	const FString Video = FString::Printf(TEXT("http://viewer:%s@127.0.0.1:%d/status/404?token=t0k"), *Secret, int32(Server.Port()));
	AVornicInteractivePanelGUIActor* Panel = PanelShowing(TEXT("<head></head><body><p>flood</p></body>"));
	ASSERT_NE(Panel, nullptr);
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	// The authored page itself (not the load before it), with its bridge.
	ASSERT_TRUE(TickUntil([&] {
		return Ask(Browser, TEXT("page:"), TEXT("document.body.textContent+','+typeof (window.ue&&window.ue.vornicpage)")) == TEXT("flood,object");
	}));

	// The page opens addresses, hands over videos and calls with arguments that do not convert,
	// thousands of times. Every kind comes within the calls the browser lets a page make at once;
	// what passes that is dropped before the page's bridge sees it. The last call is made again every
	// 2.5 s until one comes through (one made while the flood still counts against the page, as on a
	// slow machine, is dropped with it).
	FScopedLogCapture Log;
	Browser->ExecuteJavascript(FString::Printf(TEXT(
		"(function(){try{var b=window.ue.vornicpage,i;"
		"for(i=1;i<=40;i++){b.video('flood:'+i,'open','autoplay;%s&v='+i);}"
		"b.video('flood:0','open',';%s');b.video('../x:1','open',';%s');b.video('flood:1:2','open',';%s');"
		"for(i=0;i<100;i++){window.open('https://ada:%s@example.com/'+i+'?token=t0k');window.open(i%%2?'file:///etc/passwd':'javascript:alert(1)');b.openurl({not:'text'});}"
		"for(i=0;i<3000;i++){window.open('https://ada:%s@example.com/'+i+'?token=t0k');}"
		"for(i=0;i<5000;i++){window.open(i%%2?'file:///etc/passwd':'javascript:alert(1)');}"
		"for(i=0;i<2000;i++){b.openurl({not:'text'});}"
		"setInterval(function(){window.ue.probe.pressed('flood:done');},2500);}catch(e){window.ue.probe.pressed('flood:error '+e);}})();"),
		*Video, *Video, *Video, *Video, *Secret, *Secret));
	ASSERT_TRUE(TickUntil([&] { return Probe->Calls.Contains(TEXT("flood:done")); }, 120.0)) << TCHAR_TO_UTF8(*FString::Join(Probe->Calls, TEXT("\n")));

	// Outside programs: no more than a minute's share, each one logged; videos: the cap.
	const int32 Opens = Log.CountMatching(TEXT("outside the viewer"));
	EXPECT_LE(Opens, UVornicWebPageBridgeComponent::MaxOutsideOpensPerMinute);
	EXPECT_TRUE(VornicTests::PumpUntil([&] { return Opener.NumOpened() == Opens; })) << Opener.Opened();
	EXPECT_EQ(Panel->Videos.Num(), AVornicInteractivePanelGUIActor::MaxVideos);
	for (int32 Index = 1; Index <= AVornicInteractivePanelGUIActor::MaxVideos; ++Index)
	{
		EXPECT_TRUE(Panel->Videos.Contains(FString::Printf(TEXT("flood:%d"), Index))) << Index;
	}
	// They fail at the server, which the player logs.
	ASSERT_TRUE(TickUntil([&] {
		int32 Failed = 0;
		for (const TPair<FString, UVornicPanelVideo*>& Entry : Panel->Videos)
		{
			Failed += Entry.Value->bFailed ? 1 : 0;
		}
		return Failed == AVornicInteractivePanelGUIActor::MaxVideos;
	}));

	// One line for each kind of refusal.
	EXPECT_EQ(Log.CountMatching(TEXT("only http and https addresses are opened")), 1);
	EXPECT_LE(Log.CountMatching(TEXT("addresses a minute")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("more than 16 videos")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("call refused")), 1);
	EXPECT_GE(Log.CountMatching(TEXT("cannot be fetched")), 1);
	EXPECT_LT(Log.Num(), 400) << "the flood does not flood the log";
	const FString Text = Log.GetText();
	EXPECT_FALSE(Text.Contains(Secret)) << TCHAR_TO_UTF8(*Text);
	EXPECT_FALSE(Text.Contains(TEXT("t0k"))) << TCHAR_TO_UTF8(*Text);
}

TEST_F(WebPanelBrowserTest, APointersPressAndReleaseClickThePageAndAFieldTakesTheKeyboardsCharacters)
{
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	AVornicInteractivePanelGUIActor* Panel = PanelShowing(TEXT(
		"<head></head><body style='margin:0'>"
		"<button id='b' style='position:absolute;left:0;top:0;width:200px;height:100px'"
		" onmousedown=\"window.ue.probe.pressed('down')\" onmouseup=\"window.ue.probe.pressed('up')\" onclick=\"window.ue.probe.pressed('click')\">b</button>"
		"<input id='f' value='ab' style='position:absolute;left:0;top:150px;width:200px;height:40px'>"
		"</body>"));
	ASSERT_NE(Panel, nullptr);
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	Browser->OnShowKeyboard.AddDynamic(Probe, &UWebPageProbe::keyboard);
	// The page is laid out and its script reports: its hit map holds the button and the field.
	ASSERT_TRUE(TickUntil([&] { return Panel->GetHitMap().Rects.Num() == 2; }));
	AVornicCommonCharacter* User = SpawnPointingUser();
	ASSERT_NE(User, nullptr);
	const FPageHits Page(*this, Panel->PanelWidgetComponent, Browser);
	const auto HitAtPagePoint = [&Page](double X, double Y) { return Page.At(X, Y); };
	const int32 Pointer = 0;

	// A press that starts on the button and its release click it; while pressed the panel claims
	// every hit, and the release clears the mark.
	ASSERT_TRUE(Panel->OnGUIHit(HitAtPagePoint(100.0, 50.0), Pointer));
	World->TickFor(0.1f);
	Panel->OnPress(Pointer);
	EXPECT_TRUE(Panel->IsPressed());
	EXPECT_TRUE(Panel->ClaimsHit(HitAtPagePoint(300.0, 250.0)));
	World->TickFor(0.05f);
	Panel->OnRelease(Pointer);
	EXPECT_FALSE(Panel->IsPressed());
	ASSERT_TRUE(TickUntil([&] { return Probe->Calls.Contains(TEXT("click")); })) << TCHAR_TO_UTF8(*FString::Join(Probe->Calls, TEXT(" ")));
	const int32 Down = Probe->Calls.IndexOfByKey(TEXT("down"));
	const int32 Up = Probe->Calls.IndexOfByKey(TEXT("up"));
	EXPECT_TRUE(Down != INDEX_NONE && Down < Up && Up < Probe->Calls.IndexOfByKey(TEXT("click"))) << TCHAR_TO_UTF8(*FString::Join(Probe->Calls, TEXT(" ")));
	// A pointer that never hovered the panel only loses its press mark.
	Panel->OnRelease(1);
	EXPECT_FALSE(Panel->IsPressed());

	// On a headset a click into the field opens the field keyboard with its text; the keyboard's
	// characters are typed into it (a backspace, then a letter).
	World->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	Probe->Calls.Reset();
	ASSERT_TRUE(Panel->OnGUIHit(HitAtPagePoint(150.0, 170.0), Pointer));
	World->TickFor(0.1f);
	Panel->OnPress(Pointer);
	World->TickFor(0.05f);
	Panel->OnRelease(Pointer);
	ASSERT_TRUE(TickUntil([&] { return Probe->Calls.Contains(TEXT("keyboard:ab")); })) << TCHAR_TO_UTF8(*FString::Join(Probe->Calls, TEXT(" ")));
	Panel->PanelWidget->OnModifierCharInput(TEXT("\bc"));
	EXPECT_TRUE(TickUntil([&] { return Ask(Browser, TEXT("value:"), TEXT("document.getElementById('f').value")) == TEXT("ac"); }));

	// Leaving the panel ends the pointer's hover: its widget interaction no longer points at the page.
	Panel->EndGUIHit(Pointer);
	World->TickFor(0.05f);
	EXPECT_EQ(User->GetWidgetInteraction(Pointer)->GetHoveredWidgetComponent(), nullptr);
	Panel->OnPress(Pointer);
	EXPECT_FALSE(Panel->IsPressed());
	User->Destroy();
	if (bOwnSlate)
	{
		PanelNode->Destroy();
		World->Tick();
		FSlateApplication::Shutdown();
	}
}

TEST_F(WebPanelBrowserTest, ABrowserPanelsPageIsClickedByAPointerAndItsFieldsTakeTheKeyboardOffHeadsetsOnly)
{
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	World->GameState->StartScene();
	AVornicWebBrowserNode* Node = World->GetWorld()->SpawnActor<AVornicWebBrowserNode>();
	AVornicWebBrowserGUIActor* Panel = Node->WebBrowserGUIActor;
	ASSERT_TRUE(IsValid(Panel));
	Node->SetHTML(TEXT("<html><head></head><body style='margin:0'>"
					   "<button id='b' style='position:absolute;left:0;top:0;width:300px;height:150px' onclick=\"window.ue.probe.pressed('click')\">b</button>"
					   "<input id='f' style='position:absolute;left:0;top:300px;width:300px;height:60px'>"
					   "<script>addEventListener('mousedown',e=>window.ue.probe.pressed('down:'+e.clientX+','+e.clientY+','+innerWidth+','+innerHeight),true)</script>"
					   "</body></html>"));
	UVornicWebBrowser* Browser = Panel->GetBrowser();
	Browser->BindUObject(TEXT("probe"), Probe);
	ASSERT_TRUE(TickUntil([&] { return Ask(Browser, TEXT("page:"), TEXT("typeof document.getElementById('f')+','+typeof (window.ue&&window.ue.probe)")) == TEXT("object,object"); }));
	AVornicCommonCharacter* User = SpawnPointingUser();
	ASSERT_NE(User, nullptr);
	const FPageHits Page(*this, Panel->WebBrowserWidgetComponent, Browser);
	UWidgetInteractionComponent* Pointer = User->GetWidgetInteraction(0);
	auto PressAndRelease = [&](const FHitResult& Hit) {
		ASSERT_TRUE(Panel->OnGUIHit(Hit, 0));
		World->TickFor(0.1f);
		Panel->OnPress(0);
		World->TickFor(0.05f);
		Panel->OnRelease(0);
	};

	// A press from an id that never hovered the panel does nothing; a press and release click.
	Panel->OnPress(1);
	Panel->OnRelease(1);
	PressAndRelease(Page.At(150.0, 75.0));
	ASSERT_TRUE(TickUntil([&] { return Probe->Calls.Contains(TEXT("click")); })) << TCHAR_TO_UTF8(*FString::Join(Probe->Calls, TEXT(" ")));

	// Off headsets a pressed field takes the keyboard; on a headset the focus stays where it was.
	FSlateApplication::Get().ClearKeyboardFocus(EFocusCause::SetDirectly);
	World->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	PressAndRelease(Page.At(150.0, 330.0));
	EXPECT_FALSE(FSlateApplication::Get().GetKeyboardFocusedWidget().IsValid());
	World->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	PressAndRelease(Page.At(150.0, 330.0));
	ASSERT_TRUE(Pointer->GetHoveredWidgetPath().IsValid());
	EXPECT_EQ(FSlateApplication::Get().GetKeyboardFocusedWidget(), Pointer->GetHoveredWidgetPath().GetLastWidget().Pin());
	Panel->EndGUIHit(0);
	User->Destroy();
	if (bOwnSlate)
	{
		Node->Destroy();
		World->Tick();
		FSlateApplication::Shutdown();
	}
}
