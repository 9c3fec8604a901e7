// Web browser nodes: the page they show, the panel the authority spawns and replicates, and what a
// late joiner receives.
#include "NodeTestWorld.h"

#include "../Play/ViewerRoomFixture.h"

#include "Components/SceneComponent.h"
#include "Components/WidgetComponent.h"
#include "GUI/SceneUI/VornicWebBrowserWidget.h"
#include "GUI/VornicWebBrowser.h"
#include "SceneNodes/VornicWebBrowserNode.h"

using namespace VornicNodeTests;

class NodeBrowser : public FNodeTest
{
};

TEST_F(NodeBrowser, AnAddressEmptiesTheHtmlAndHtmlKeepsTheAddress)
{
	World->GameState->StartScene();
	AVornicWebBrowserNode* Node = Spawn<AVornicWebBrowserNode>(TEXT("Page"));
	ASSERT_NE(Node->WebBrowserGUIActor, nullptr);
	UVornicWebBrowserWidget* Widget = Node->WebBrowserGUIActor->GetWebBrowserWidget();
	ASSERT_NE(Widget, nullptr) << "a panel spawned after the scene start makes its widget at once";
	UVornicWebBrowser* Browser = Node->WebBrowserGUIActor->GetBrowser();
	ASSERT_NE(Browser, nullptr);
	Node->SetHTML(TEXT("<p>hello</p>"));
	Node->SetURL(TEXT("https://example.org/"));
	EXPECT_TRUE(Node->HTML.IsEmpty());
	EXPECT_EQ(Browser->GetLoadedUrl(), FString(TEXT("https://example.org/")));
	EXPECT_EQ(Node->PageBridge->TrustedOrigin, FString(TEXT("https://example.org"))) << "the node's own origin reaches the bridge";
	Node->SetHTML(TEXT("<p>again</p>"));
	EXPECT_EQ(Node->URL, FString(TEXT("https://example.org/")));
	EXPECT_EQ(Node->WebBrowserGUIActor->URL, FString(TEXT("https://example.org/")));
	// An authored page waits for the browser's page with the shim in its head.
	EXPECT_TRUE(Widget->bHtmlPending);
	EXPECT_EQ(Widget->PendingHtml, UVornicWebPageBridgeComponent::ShimHtml() + TEXT("<p>again</p>"));
	EXPECT_TRUE(Node->PageBridge->TrustedOrigin.IsEmpty()) << "an authored page trusts only the viewer's base";
	// Scripts of the page bridge reach the page.
	Node->PageBridge->RunScript.Execute(TEXT("ping()"));
	EXPECT_EQ(Browser->GetExecutedScripts().Last(), FString(TEXT("ping()")));

	// A copy shows the same page and address bar.
	Node->SetShowURL(true);
	AVornicWebBrowserNode* Copy = Cast<AVornicWebBrowserNode>(Node->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	ASSERT_NE(Copy->WebBrowserGUIActor, nullptr);
	EXPECT_EQ(Copy->WebBrowserGUIActor->HTML, FString(TEXT("<p>again</p>")));
	EXPECT_TRUE(Copy->WebBrowserGUIActor->IsURLShown());
}

TEST_F(NodeBrowser, ThePageIsLaidOutAtAThousandPixelsOnTheLongerSide)
{
	AVornicWebBrowserNode* Node = Spawn<AVornicWebBrowserNode>(TEXT("Page"));
	Node->SetNodeMobility(EComponentMobility::Movable);
	Node->SetNodeTransform_Internal(FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2000, 1000, 1)), false, false);
	Node->FixWebBrowserTransform();
	EXPECT_EQ(Node->WebBrowserGUIActor->GetShownWidgetComponent()->GetDrawSize(), FVector2D(1000, 500));
	EXPECT_FALSE(Node->WebBrowserGUIActor->bFreePlacement);
	EXPECT_EQ(Node->WebBrowserGUIActor->GetWebBrowserOwner(), Node);
}

class BrowserRoom : public VornicPlayTests::FViewerRoomTest
{
};

TEST_F(BrowserRoom, ALateJoinerGetsThePageThePanelAndItsVisibility)
{
	OpenRoom(2);
	ASSERT_FALSE(HasFatalFailure());
	AVornicWebBrowserNode* Node = Host->SpawnActor<AVornicWebBrowserNode>();
	Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Node->SetURL(TEXT("https://example.org/manual"));
	Node->SetShowURL(true);
	Node->FinalizeLoad();
	// The end of the read shows the scene to the viewer; scene logic hides the page.
	Node->SetViewerVisibility(true, true, true);
	Node->SetVisibility(false, true);
	EXPECT_FALSE(Node->bBrowserVisibility);

	ASSERT_TRUE(Session->ConnectClient(1, TEXT("?Name=Ada")));
	AVornicWebBrowserNode* Copy = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (Copy = CopyOn(1, Node)) != nullptr && IsValid(Copy->WebBrowserGUIActor); }));
	EXPECT_EQ(Copy->WebBrowserGUIActor, CopyOn(1, Node->WebBrowserGUIActor));
	EXPECT_EQ(Copy->URL, FString(TEXT("https://example.org/manual")));
	// Binding the arrived panel handed it the page and the address bar.
	EXPECT_EQ(Copy->WebBrowserGUIActor->URL, FString(TEXT("https://example.org/manual")));
	EXPECT_TRUE(Copy->WebBrowserGUIActor->IsURLShown());
	EXPECT_FALSE(Copy->WebBrowserGUIActor->bFreePlacement);
	EXPECT_FALSE(Copy->WebBrowserGUIActor->GetRootComponent()->GetVisibleFlag());

	// The authority shows it again; the client follows.
	Node->SetVisibility(true, true);
	EXPECT_TRUE(Session->TickUntil([&] { return Copy->WebBrowserGUIActor->GetRootComponent()->GetVisibleFlag(); }));
	// The authority's new page reaches the client's panel.
	Node->SetHTML(TEXT("<h1>Now</h1>"));
	EXPECT_TRUE(Session->TickUntil([&] { return Copy->WebBrowserGUIActor->HTML == TEXT("<h1>Now</h1>"); }));
}
