// The page bridge's side of a scene page: the variable snapshot script (numbers, texts and their
// escapes), and in a real chromium (skipped where it is not installed) the page shim's functions,
// its user-cause tracking, its page-drawn lists, the bridge's address opening and its binding that
// only the viewer's own origin sees.
#include "Components/SlateWrapperTypes.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "HAL/GameThread.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTime.h"
#include "IWebBrowserSingleton.h"
#include "IWebBrowserWindow.h"
#include "Input/Events.h"
#include "Input/HittestGrid.h"
#include "InputCoreTypes.h"
#include "Layout/Geometry.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceMemory.h"
#include "FakeUrlOpener.h"
#include "PageShimProbe.h"
#include "Rendering/DrawElements.h"
#include "Styling/WidgetStyle.h"
#include "SWebBrowser.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "Tests/WebBrowserTestSupport.h"
#include "Types/PaintArgs.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WebBrowserModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PageBridgeTestLocal
{
	FVornicPageVariableEntry Entry(const TCHAR* Guid, const TCHAR* Name, const FString& Value, uint8 Type)
	{
		FVornicPageVariableEntry Out;
		Out.Guid = Guid;
		Out.Name = Name;
		Out.Value = Value;
		Out.Type = Type;
		return Out;
	}

	std::string Utf8(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }

	void DrawWidget(SWidget& Widget, FVector2D Size)
	{
		FHittestGrid Grid;
		FSlateWindowElementList Elements;
		Elements.SetWindowSize(Size);
		const FGeometry Geometry = FGeometry::MakeRoot(Size, FSlateLayoutTransform());
		Widget.Paint(FPaintArgs(nullptr, Grid, FVector2D(0.0, 0.0), 0.0, 0.f), Geometry, FSlateRect(0.f, 0.f, float(Size.X), float(Size.Y)), Elements, 0, FWidgetStyle(), true);
	}
}

TEST(PageBridgeSnapshot, NumbersStayNumbersAndEveryTextIsQuotedAndEscaped)
{
	using PageBridgeTestLocal::Entry;
	struct FCase
	{
		uint8 Type;
		FString Value;
		FString Literal;
	};
	const FCase Cases[] = {
		{2, TEXT("12"), TEXT("12")},
		{3, TEXT("-0.5"), TEXT("-0.5")},
		{4, TEXT("+3."), TEXT("+3.")},
		{2, TEXT("twelve"), TEXT("'twelve'")},
		{2, TEXT("-"), TEXT("'-'")},
		{3, TEXT("."), TEXT("'.'")},
		{3, TEXT("1.2.3"), TEXT("'1.2.3'")},
		{2, TEXT("1e5"), TEXT("'1e5'")},
		{2, TEXT(""), TEXT("''")},
		{0, TEXT("12"), TEXT("'12'")},
		{1, TEXT("true"), TEXT("'true'")},
		{0, TEXT("it's \\ a\r\nb"), TEXT("'it\\'s \\\\ a\\r\\nb'")},
		{0, FString(u"a\u2028b\u2029c"), TEXT("'a\\u2028b\\u2029c'")},
		{0, TEXT("');alert(1);('"), TEXT("'\\');alert(1);(\\''")},
	};
	for (const FCase& Case : Cases)
	{
		const FString Script = UVornicWebPageBridgeComponent::BuildVariablesScript({Entry(TEXT("g"), TEXT("n"), Case.Value, Case.Type)});
		EXPECT_EQ(PageBridgeTestLocal::Utf8(Script),
			PageBridgeTestLocal::Utf8(FString::Printf(TEXT("window.__vornicVars={byGuid:{'g':%s,},byName:{'n':%s,}};"), *Case.Literal, *Case.Literal)))
			<< PageBridgeTestLocal::Utf8(Case.Value);
	}

	// A nameless variable is found by GUID only; keys are escaped like values.
	EXPECT_EQ(PageBridgeTestLocal::Utf8(UVornicWebPageBridgeComponent::BuildVariablesScript(
				  {Entry(TEXT("a-1"), TEXT(""), TEXT("1"), 2), Entry(TEXT(""), TEXT("it's"), TEXT("x"), 0)})),
		"window.__vornicVars={byGuid:{'a-1':1,},byName:{'it\\'s':'x',}};");
	EXPECT_EQ(PageBridgeTestLocal::Utf8(UVornicWebPageBridgeComponent::BuildVariablesScript({})), "window.__vornicVars={byGuid:{},byName:{}};");

	const TPair<const TCHAR*, const TCHAR*> Guids[] = {
		{TEXT("{0A1B-C2}"), TEXT("0a1b-c2")},
		{TEXT("  ABC  "), TEXT("abc")},
		{TEXT("{}"), TEXT("")},
	};
	for (const auto& Guid : Guids)
	{
		EXPECT_EQ(UVornicWebPageBridgeComponent::NormalisePageGuid(Guid.Key), Guid.Value);
	}
}

namespace PageBridgeTestLocal
{
	const TCHAR* const PageBase = TEXT("http://127.0.0.1/");

	// A page window of its own with the probe bound where the bridge object goes.
	class PageShimTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!VornicTests::StartChromiumTest())
			{
				GTEST_SKIP() << "chromium is not installed";
			}
			Probe = NewObject<UPageShimProbe>(GetTransientPackage());
			Probe->AddToRoot();
			FCreateBrowserWindowSettings Settings;
			Settings.ViewportSize = FIntPoint(400, 300);
			Window = IWebBrowserModule::Get().GetSingleton()->CreateBrowserWindow(Settings);
			ASSERT_TRUE(Window.IsValid());
			Window->BindUObject(TEXT("vornicpage"), Probe);
		}
		void TearDown() override
		{
			Window.Reset();
			if (Probe)
			{
				IWebBrowserModule::Get().GetSingleton()->Shutdown();
				Probe->RemoveFromRoot();
			}
		}

		// Loads the body with the shim in its head, as the panels build their pages.
		bool Load(const FString& Body)
		{
			FString Html = TEXT("<html><head></head><body style='margin:0'>") + Body + TEXT("</body></html>");
			UVornicWebPageBridgeComponent::InjectIntoHead(Html, UVornicWebPageBridgeComponent::ShimHtml());
			Window->LoadString(Html, PageBase);
			return VornicTests::PumpPages([&] { return Window->GetDocumentLoadingState() == EWebBrowserDocumentState::Completed; });
		}
		bool WaitFor(const FString& Call)
		{
			return VornicTests::PumpPages([&] { return Probe->Has(Call); });
		}
		void Click(FVector2D At)
		{
			const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(400.0, 300.0), FSlateLayoutTransform());
			const FPointerEvent Event(0, At, EKeys::LeftMouseButton);
			Window->OnMouseButtonDown(Geometry, Event);
			Window->OnMouseButtonUp(Geometry, Event);
		}
		FString Calls() const { return FString::Join(Probe->Calls, TEXT("\n")); }

		UPageShimProbe* Probe = nullptr;
		TSharedPtr<IWebBrowserWindow> Window;
	};
}

using PageBridgeTestLocal::PageShimTest;

TEST_F(PageShimTest, SnapshotValuesArriveIntactAndTheSetFunctionsFollowTheVariablesType)
{
	ASSERT_TRUE(Load(TEXT("")));
	const FString Tricky[] = {TEXT("it's"), TEXT("back\\slash"), TEXT("two\nlines\r\n"), FString(u"sep\u2028arators\u2029"), TEXT("-"), TEXT("")};
	TArray<FVornicPageVariableEntry> Entries;
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Tricky)); ++Index)
	{
		Entries.Add(PageBridgeTestLocal::Entry(*FString::Printf(TEXT("0000000%d-aaaa-bbbb-cccc-dddddddddddd"), Index), *FString::Printf(TEXT("t%d"), Index), Tricky[Index], 0));
	}
	Entries.Add(PageBridgeTestLocal::Entry(TEXT("00000009-aaaa-bbbb-cccc-dddddddddddd"), TEXT("count"), TEXT("12"), 2));
	Window->ExecuteJavascript(UVornicWebPageBridgeComponent::BuildVariablesScript(Entries));
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Tricky)); ++Index)
	{
		Window->ExecuteJavascript(FString::Printf(TEXT("window.ue.vornicpage.report('t%d='+getVariableValueByName('t%d'))"), Index, Index));
		EXPECT_TRUE(WaitFor(FString::Printf(TEXT("report|t%d="), Index) + Tricky[Index])) << Index << "\n" << PageBridgeTestLocal::Utf8(Calls());
	}

	// GUIDs are found whatever their case, braces and blanks; numbers stay numbers.
	Window->ExecuteJavascript(TEXT("var v=getVariableValueByGuid(' {00000009-AAAA-bbbb-CCCC-dddd dddddddd} ');window.ue.vornicpage.report(typeof v+' '+v+' '+getVariableValueByName('nothing').length)"));
	EXPECT_TRUE(WaitFor(TEXT("report|number 12 0"))) << PageBridgeTestLocal::Utf8(Calls());

	// A boolean into a numeric variable is 1, into a text variable its text; the page reads its own
	// write back at once. The GUID goes to the bridge as the page gave it.
	Window->ExecuteJavascript(TEXT("setVariableValueByGuid('{00000009-AAAA-bbbb-cccc-dddddddddddd}',true);setVariableValueByName('t0',true);")
							  TEXT("window.ue.vornicpage.report('read '+getVariableValueByGuid('00000009-aaaa-bbbb-cccc-dddddddddddd')+' '+getVariableValueByName('t0'))"));
	EXPECT_TRUE(WaitFor(TEXT("setvariablebyguid|{00000009-AAAA-bbbb-cccc-dddddddddddd}|1|0")));
	EXPECT_TRUE(WaitFor(TEXT("setvariablebyname|t0|true|0")));
	EXPECT_TRUE(WaitFor(TEXT("report|read 1 true"))) << PageBridgeTestLocal::Utf8(Calls());

	// The other page functions: missing arguments are empty texts, visibilities go as JSON, start
	// and end of an animation are dropped, window.open hands the address over and gives null.
	Window->ExecuteJavascript(TEXT("triggerEvent('Open');playAnimation('Intro',-1,'-start-time');setVariant('v1',[{nodeIndex:'n',visible:false}]);setVariant('v2');")
							  TEXT("window.ue.vornicpage.report('open '+window.open('https://example.com/'))"));
	EXPECT_TRUE(WaitFor(TEXT("report|open null")));
	for (const TCHAR* Call : {TEXT("triggerevent|Open||0"), TEXT("playanimation|Intro|0"), TEXT("setvariant|v1|[{\"nodeIndex\":\"n\",\"visible\":false}]|0"),
			 TEXT("setvariant|v2||0"), TEXT("openurl|https://example.com/")})
	{
		EXPECT_TRUE(Probe->Has(Call)) << PageBridgeTestLocal::Utf8(Call) << "\n" << PageBridgeTestLocal::Utf8(Calls());
	}
}

TEST_F(PageShimTest, WithoutTheBridgeObjectOnlyTheLocalSnapshotChangesAndASecondRunKeepsIt)
{
	Window->UnbindUObject(TEXT("vornicpage"), Probe);
	Window->BindUObject(TEXT("probe"), Probe);
	ASSERT_TRUE(Load(TEXT("")));
	Window->ExecuteJavascript(TEXT("triggerEvent('x');setVariableValueByName('a','typed');window.open('https://example.com/');")
							  TEXT("var first=window.__vornicByUser;") + FString(UVornicWebPageBridgeComponent::ShimScript()) +
							  TEXT(";window.ue.probe.report(getVariableValueByName('a')+' '+(window.__vornicByUser===first))"));
	ASSERT_TRUE(WaitFor(TEXT("report|typed true"))) << PageBridgeTestLocal::Utf8(Calls());
	EXPECT_EQ(Probe->Calls.Num(), 1) << PageBridgeTestLocal::Utf8(Calls());
}

TEST_F(PageShimTest, UserCauseFollowsClicksIntoTheirTimersAndFlaggedEventsButNotTheLoadsOwnTimers)
{
	ASSERT_TRUE(Load(TEXT("<button id='b' style='position:absolute;left:0;top:0;width:100px;height:50px'")
					 TEXT(" onclick=\"triggerEvent(event.__vornicUser?'flagged':(event.isTrusted?'click':'script'));setTimeout(function(){triggerEvent('later')},0);\">go</button>")
					 TEXT("<script>setTimeout(function(){triggerEvent('auto')},0);Promise.resolve().then(function(){playAnimation('then')});</script>")));
	EXPECT_TRUE(WaitFor(TEXT("triggerevent|auto||0")));
	EXPECT_TRUE(WaitFor(TEXT("playanimation|then|0")));
	// A script's own click is automatic; one flagged as standing for the user is not.
	Window->ExecuteJavascript(TEXT("document.getElementById('b').click()"));
	EXPECT_TRUE(WaitFor(TEXT("triggerevent|script||0")));
	EXPECT_TRUE(WaitFor(TEXT("triggerevent|later||0")));
	Window->ExecuteJavascript(TEXT("var e=new MouseEvent('click',{bubbles:true});e.__vornicUser=true;document.getElementById('b').dispatchEvent(e)"));
	EXPECT_TRUE(WaitFor(TEXT("triggerevent|flagged||1")));
	EXPECT_TRUE(WaitFor(TEXT("triggerevent|later||1")));
	Probe->Calls.Reset();
	Click(FVector2D(50.0, 25.0));
	EXPECT_TRUE(WaitFor(TEXT("triggerevent|click||1")));
	EXPECT_TRUE(WaitFor(TEXT("triggerevent|later||1"))) << PageBridgeTestLocal::Utf8(Calls());
}

TEST_F(PageShimTest, ASingleChoiceListOpensInThePageAndAChoiceRaisesInputAndChange)
{
	ASSERT_TRUE(Load(TEXT("<select id='s' style='position:absolute;left:10px;top:10px;width:120px;height:24px;font-size:16px'>")
					 TEXT("<option>one</option><option>two</option><option disabled>three</option></select>")
					 TEXT("<select id='m' multiple style='position:absolute;left:200px;top:10px'><option>a</option></select>")
					 TEXT("<input id='f' style='position:absolute;left:10px;top:200px;width:100px;height:24px'>")
					 TEXT("<script>var s=document.getElementById('s');['input','change'].forEach(function(k){s.addEventListener(k,function(e){")
					 TEXT("window.ue.vornicpage.report(k+' '+s.value+' '+e.__vornicUser)})});")
					 TEXT("document.addEventListener('mouseup',function(){window.ue.vornicpage.report('up')});</script>")));
	const FString Lists = TEXT("document.querySelectorAll('[data-vornic-list]').length");
	// Input reaches the page apart from scripts, so the list is asked for once the click arrived.
	Click(FVector2D(40.0, 20.0));
	ASSERT_TRUE(WaitFor(TEXT("report|up"))) << PageBridgeTestLocal::Utf8(Calls());
	Window->ExecuteJavascript(TEXT("var l=document.querySelector('[data-vornic-list]');window.ue.vornicpage.report('lists '+") + Lists +
							  TEXT("+' '+(l?l.children.length+' '+l.children[2].disabled+' '+l.style.position+' '+l.style.top:''))"));
	EXPECT_TRUE(WaitFor(TEXT("report|lists 1 3 true fixed 34px"))) << PageBridgeTestLocal::Utf8(Calls());

	// The second option's button sits under the list's first one.
	Window->ExecuteJavascript(TEXT("var r=document.querySelector('[data-vornic-list]').children[1].getBoundingClientRect();")
							  TEXT("window.ue.vornicpage.report('at '+Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2))"));
	ASSERT_TRUE(VornicTests::PumpPages([&] { return Probe->Calls.ContainsByPredicate([](const FString& C) { return C.StartsWith(TEXT("report|at ")); }); }));
	const FString* At = Probe->Calls.FindByPredicate([](const FString& C) { return C.StartsWith(TEXT("report|at ")); });
	FString X;
	FString Y;
	ASSERT_TRUE(At->Mid(10).Split(TEXT(","), &X, &Y));
	Click(FVector2D(FCString::Atod(*X), FCString::Atod(*Y)));
	EXPECT_TRUE(WaitFor(TEXT("report|input two true")));
	EXPECT_TRUE(WaitFor(TEXT("report|change two true"))) << PageBridgeTestLocal::Utf8(Calls());
	Window->ExecuteJavascript(TEXT("window.ue.vornicpage.report('after '+") + Lists + TEXT(")"));
	EXPECT_TRUE(WaitFor(TEXT("report|after 0")));

	// A text field reports its focus, and Escape leaves it.
	Probe->Calls.Reset();
	Click(FVector2D(40.0, 210.0));
	EXPECT_TRUE(WaitFor(TEXT("fieldfocus|1")));
	EXPECT_FALSE(Probe->Has(TEXT("fieldfocus|0")));
	Window->OnKeyDown(FKeyEvent(EKeys::Escape, FModifierKeysState(), 0, false));
	Window->OnKeyUp(FKeyEvent(EKeys::Escape, FModifierKeysState(), 0, false));
	EXPECT_TRUE(WaitFor(TEXT("fieldfocus|0"))) << PageBridgeTestLocal::Utf8(Calls());

	// A list of several choices keeps the browser's own behaviour.
	Click(FVector2D(210.0, 15.0));
	Window->ExecuteJavascript(TEXT("window.ue.vornicpage.report('multiple '+") + Lists + TEXT(")"));
	EXPECT_TRUE(WaitFor(TEXT("report|multiple 0")));
}

TEST(PageBridgeOpening, AFloodOpensFiveAddressesAMinuteAndLogsEachKindOfRefusalOnce)
{
	VornicTests::FFakeUrlOpener Opener;
	ASSERT_TRUE(Opener.IsValid());
	UVornicWebPageBridgeComponent* Bridge = NewObject<UVornicWebPageBridgeComponent>(GetTransientPackage());
	FPlatformTime::EnableManualClock();
	// Openings of earlier tests in this process are past the minute.
	FPlatformTime::AdvanceManualClock(120.0);
	FScopedLogCapture Log;
	for (int32 Index = 0; Index < 3000; ++Index)
	{
		Bridge->JS_OpenUrl(FString::Printf(TEXT("https://ada:s3cret-pw@example.com/p%d?token=t0k#f"), Index));
	}
	for (int32 Index = 0; Index < 5000; ++Index)
	{
		Bridge->JS_OpenUrl(Index % 2 ? TEXT("file:///etc/passwd") : TEXT("javascript:alert(1)"));
	}
	EXPECT_EQ(Log.CountMatching(TEXT("outside the viewer")), UVornicWebPageBridgeComponent::MaxOutsideOpensPerMinute);
	EXPECT_EQ(Log.CountMatching(TEXT("only http and https addresses are opened")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("addresses a minute")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("A page opens https://example.com/p0?token=***#f outside the viewer")), 1);
	// A minute later the page may open again; the refusals stay logged once.
	FPlatformTime::AdvanceManualClock(60.0);
	Bridge->JS_OpenUrl(TEXT("https://example.com/later"));
	Bridge->JS_OpenUrl(TEXT("ftp://example.com/"));
	EXPECT_EQ(Log.CountMatching(TEXT("outside the viewer")), UVornicWebPageBridgeComponent::MaxOutsideOpensPerMinute + 1);
	EXPECT_EQ(Log.CountMatching(TEXT("only http and https addresses are opened")), 1);
	{
		// The count is a setting: lowered to two, a flood a minute later opens two.
		const VornicTests::FScopedSetting Two(TEXT("WebBrowser"), TEXT("MaxOutsideOpensPerMinute"), TEXT("2"));
		FPlatformTime::AdvanceManualClock(60.0);
		for (int32 Index = 0; Index < 20; ++Index)
		{
			Bridge->JS_OpenUrl(FString::Printf(TEXT("https://example.com/set%d"), Index));
		}
	}
	const int32 Opens = UVornicWebPageBridgeComponent::MaxOutsideOpensPerMinute + 3;
	EXPECT_EQ(Log.CountMatching(TEXT("outside the viewer")), Opens);
	FPlatformTime::DisableManualClock();
	EXPECT_TRUE(VornicTests::PumpUntil([&] { return Opener.NumOpened() == Opens; })) << Opener.Opened();
	EXPECT_EQ(Opener.NumOpened(), Opens);
	const FString Text = Log.GetText();
	EXPECT_FALSE(Text.Contains(TEXT("s3cret")) || Text.Contains(TEXT("t0k"))) << PageBridgeTestLocal::Utf8(Text);
}

namespace PageBridgeTestLocal
{
	// A panel's browser with the real bridge bound to it, and an address opener on the path that
	// writes down what it is asked to open.
	class PageBridgeBrowserTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!VornicTests::StartChromiumTest())
			{
				GTEST_SKIP() << "chromium is not installed";
			}
			Opener = std::make_unique<VornicTests::FFakeUrlOpener>();
			ASSERT_TRUE(Opener->IsValid());
			Probe = NewObject<UPageShimProbe>(GetTransientPackage());
			Probe->AddToRoot();
			Bridge = NewObject<UVornicWebPageBridgeComponent>(GetTransientPackage());
			Bridge->AddToRoot();
			Browser = NewObject<UVornicWebBrowser>(GetTransientPackage());
			Browser->AddToRoot();
			Browser->bInterceptLoadRequests = true;
			Browser->BindUObject(TEXT("probe"), Probe);
			Bridge->BindTo(Browser);
			Browser->OnPageLoaded.AddLambda([this](bool bOk) { Loads += bOk ? 1 : 0; });
		}
		void TearDown() override
		{
			if (Browser)
			{
				Browser->ReleaseSlateResources(true);
				Browser->RemoveFromRoot();
				Bridge->RemoveFromRoot();
				Probe->RemoveFromRoot();
				IWebBrowserModule::Get().GetSingleton()->Shutdown();
			}
			Opener.reset();
		}

		std::string Opened() const { return Opener->Opened(); }
		bool LoadAndWait(const FString& Html, const FString& Base)
		{
			const int32 Before = Loads;
			Browser->LoadString(Html, Base);
			return VornicTests::PumpPages([&] { return Loads > Before; });
		}

		std::unique_ptr<VornicTests::FFakeUrlOpener> Opener;
		UPageShimProbe* Probe = nullptr;
		UVornicWebPageBridgeComponent* Bridge = nullptr;
		UVornicWebBrowser* Browser = nullptr;
		int32 Loads = 0;
	};
}

using PageBridgeTestLocal::PageBridgeBrowserTest;

TEST_F(PageBridgeBrowserTest, OnlyWebAddressesAreOpenedAndOnlyTheViewersOriginSeesTheBridge)
{
	FString Page = TEXT("<html><head></head><body><script>window.ue.probe.report(location.origin+' '+typeof (window.ue&&window.ue.vornicpage))</script></body></html>");
	UVornicWebPageBridgeComponent::InjectIntoHead(Page, UVornicWebPageBridgeComponent::ShimHtml());
	Browser->LoadString(Page, UVornicWebBrowser::LocalBaseUrl());
	TSharedRef<SWidget> Widget = Browser->TakeWidget();
	PageBridgeTestLocal::DrawWidget(*Widget, FVector2D(300.0, 200.0));
	ASSERT_TRUE(Browser->HasNativeView());
	ASSERT_TRUE(VornicTests::PumpPages([&] { return Probe->Has(TEXT("report|http://127.0.0.1 object")); })) << PageBridgeTestLocal::Utf8(FString::Join(Probe->Calls, TEXT("\n")));

	Browser->ExecuteJavascript(TEXT("window.open('file:///etc/passwd');window.open('javascript:alert(1)');window.open('https://example.com/page?x=1');"));
	ASSERT_TRUE(VornicTests::PumpPages([&] { return !Opened().empty(); }, 20.0)) << "the https address reached the opener";
	EXPECT_EQ(Opened(), "https://example.com/page?x=1\n");

	// Another loopback origin: the page loads, but the bridge is not in it.
	ASSERT_TRUE(LoadAndWait(Page, TEXT("http://localhost/")));
	ASSERT_TRUE(VornicTests::PumpPages([&] { return Probe->Has(TEXT("report|http://localhost undefined")); })) << PageBridgeTestLocal::Utf8(FString::Join(Probe->Calls, TEXT("\n")));
	Browser->ExecuteJavascript(TEXT("window.open('https://example.com/other')"));
	ASSERT_TRUE(LoadAndWait(Page, UVornicWebBrowser::LocalBaseUrl()));
	ASSERT_TRUE(VornicTests::PumpPages([&] { return Probe->Calls.FilterByPredicate([](const FString& C) { return C == TEXT("report|http://127.0.0.1 object"); }).Num() >= 2; }));
	EXPECT_EQ(Opened(), "https://example.com/page?x=1\n") << "the other origin opened nothing";
}
