// Pages in a real chromium (skipped where it is not installed): strings under a base address
// answered here, bound objects called by clicks and keys, pictures with alpha at the device scale,
// refused and stalled loads, a browser that dies, pages that send more than a page may, the profile
// folder, and the stand-in without chromium.
#include "ChromiumBrowserWindow.h"
#include "ChromiumProcess.h"
#include "DevToolsIntake.h"
#include "WebBrowserSingleton.h"
#include "Dom/JsonObject.h"
#include "Containers/Ticker.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/GameThread.h"
#include "HAL/PlatformTime.h"
#include "IWebBrowserSingleton.h"
#include "IWebBrowserWindow.h"
#include "Input/Events.h"
#include "InputCoreTypes.h"
#include "Layout/Geometry.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "SWebBrowser.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "Tests/ScratchFolder.h"
#include "Tests/WebBrowserTestSupport.h"
#include "UObject/Package.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"
#include "WebBrowserModule.h"
#include "WebBrowserTestProbe.h"
#include "WebBrowserTexture.h"
#include "WebSocketsModule.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
	std::string ToStd(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }

	const TCHAR* const Section = TEXT("WebBrowser");
	const TCHAR* const Base = TEXT("http://127.0.0.1/");

	// Counts the warning lines of the web pages that contain a text.
	struct FLogWatch : FOutputDevice
	{
		TArray<FString> Lines;
		FLogWatch() { GLog->AddOutputDevice(this); }
		~FLogWatch() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName& Category) override
		{
			if (Category == FName(TEXT("LogWebBrowser")))
			{
				Lines.Add(Message);
			}
		}
		int32 Count(const TCHAR* Text) const
		{
			return Lines.FilterByPredicate([Text](const FString& L) { return L.Contains(Text); }).Num();
		}
	};

	// A loopback port that takes connections and never answers.
	struct FSilentServer
	{
		int Fd = -1;
		int Port = 0;
		// Not listening: a bound port where every connection is refused, which no other socket
		// may take while this one holds it.
		explicit FSilentServer(bool bListen = true)
		{
			Fd = socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in Addr{};
			Addr.sin_family = AF_INET;
			Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			socklen_t Len = sizeof(Addr);
			bind(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof(Addr));
			if (bListen)
			{
				listen(Fd, 8);
			}
			getsockname(Fd, reinterpret_cast<sockaddr*>(&Addr), &Len);
			Port = ntohs(Addr.sin_port);
		}
		~FSilentServer() { close(Fd); }
		bool HasCaller() const
		{
			pollfd P{Fd, POLLIN, 0};
			return poll(&P, 1, 0) == 1;
		}
	};

	class WebBrowserPageTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			SetGameThread();
			if (!GConfig)
			{
				FConfigCacheIni::InitializeConfigSystem();
			}
			GConfig->SetString(Section, TEXT("BrowserPath"), TEXT(""), GEngineIni);
			if (!VornicTests::IsChromiumInstalled())
			{
				GTEST_SKIP() << "chromium is not installed";
			}
			Probe = NewObject<UWebBrowserTestProbe>(GetTransientPackage());
			Probe->AddToRoot();
		}

		void TearDown() override
		{
			Pages.Reset();
			IWebBrowserModule::Get().GetSingleton()->Shutdown();
			if (Probe)
			{
				Probe->RemoveFromRoot();
			}
			FPlatformTime::DisableManualClock();
			for (const TCHAR* Key : {TEXT("LoadTimeout"), TEXT("MaxPicturePixels"), TEXT("FrameRate"), TEXT("PopupCloseSeconds"), TEXT("BrowserPath")})
			{
				GConfig->RemoveKey(Section, Key, GEngineIni);
			}
		}

		TSharedPtr<IWebBrowserWindow> Page(FIntPoint Size = FIntPoint(200, 100), float Scale = 1.f, bool bTransparent = false, bool bIntercept = false)
		{
			FCreateBrowserWindowSettings Settings;
			Settings.ViewportSize = Size;
			Settings.DeviceScale = Scale;
			Settings.bUseTransparency = bTransparent;
			Settings.bInterceptLoadRequests = bIntercept;
			TSharedPtr<IWebBrowserWindow> Made = IWebBrowserModule::Get().GetSingleton()->CreateBrowserWindow(Settings);
			EXPECT_TRUE(Made.IsValid());
			if (Made)
			{
				Made->BindUObject(TEXT("probe"), Probe);
				Pages.Add(Made);
			}
			return Made;
		}

		static bool Pump(const std::function<bool()>& Done, double Seconds = 30.0) { return VornicTests::PumpPages(Done, Seconds); }

		bool LoadAndWait(IWebBrowserWindow& Window, const FString& Html, const FString& Url = Base)
		{
			Window.LoadString(Html, Url);
			return Pump([&] { return Window.GetDocumentLoadingState() == EWebBrowserDocumentState::Completed; });
		}

		bool WaitForReport(const FString& Text)
		{
			return Pump([&] { return Probe->Reports.Contains(Text); });
		}

		// A left click at a point of a page shown in a widget of Size.
		static void Click(IWebBrowserWindow& Window, FVector2D Size, FVector2D At)
		{
			const FGeometry Geometry = FGeometry::MakeRoot(Size, FSlateLayoutTransform());
			const FPointerEvent Event(0, At, EKeys::LeftMouseButton);
			Window.OnMouseButtonDown(Geometry, Event);
			Window.OnMouseButtonUp(Geometry, Event);
		}

		UWebBrowserTestProbe* Probe = nullptr;
		TArray<TSharedPtr<IWebBrowserWindow>> Pages;
	};
}

TEST_F(WebBrowserPageTest, AButtonClickedInThePageReachesItsBoundObject)
{
	// Pixels twice the layout: positions are in layout pixels whatever the picture does meanwhile.
	TSharedPtr<IWebBrowserWindow> Window = Page(FIntPoint(400, 200), 2.f);
	ASSERT_TRUE(LoadAndWait(*Window,
		TEXT("<body style='margin:0'><button style='position:absolute;left:40px;top:20px;width:70px;height:20px'"
			 " onclick=\"window.ue.probe.clicked('hi',3);window.ue.probe.add(2,3).then(v=>window.ue.probe.report('sum '+v))\">ok</button>"
			 "<script>window.ue.probe.report(location.href)</script></body>")));
	EXPECT_TRUE(WaitForReport(Base)) << "the page was served at its base address with no server there";
	// The widget is twice the page's layout size: positions scale with it.
	Click(*Window, FVector2D(400.0, 200.0), FVector2D(100.0, 60.0));
	ASSERT_TRUE(WaitForReport(TEXT("sum 5")));
	ASSERT_EQ(Probe->Clicks.Num(), 1);
	EXPECT_EQ(ToStd(Probe->Clicks[0]), "hi 3");
	Click(*Window, FVector2D(400.0, 200.0), FVector2D(300.0, 150.0));

	// The binding is there from the start of every later document, and leaves when unbound.
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<script>window.ue.probe.report('again '+typeof window.__vornicUeBinding)</script>"), TEXT("http://127.0.0.1/second")));
	EXPECT_TRUE(WaitForReport(TEXT("again undefined"))) << "the page cannot reach the raw binding";
	EXPECT_EQ(Probe->Clicks.Num(), 1) << "a click beside the button reached nothing";
	Window->UnbindUObject(TEXT("probe"), Probe);
	Window->BindUObject(TEXT("other"), Probe);
	Window->ExecuteJavascript(TEXT("window.ue.other.report('probe '+typeof window.ue.probe)"));
	EXPECT_TRUE(WaitForReport(TEXT("probe undefined")));
}

TEST_F(WebBrowserPageTest, ABindingLimitedToAnOriginIsAbsentElsewhere)
{
	TSharedPtr<IWebBrowserWindow> Window = Page();
	Window->BindUObject(TEXT("guarded"), Probe, true, {TEXT("http://127.0.0.1")});
	const FString Html = TEXT("<script>window.ue.probe.report(location.origin+' '+typeof window.ue.guarded)</script>");
	ASSERT_TRUE(LoadAndWait(*Window, Html));
	EXPECT_TRUE(WaitForReport(TEXT("http://127.0.0.1 object")));
	ASSERT_TRUE(LoadAndWait(*Window, Html, TEXT("http://localhost/")));
	EXPECT_TRUE(WaitForReport(TEXT("http://localhost undefined")));
}

TEST_F(WebBrowserPageTest, PicturesKeepAlphaAtTheDeviceScale)
{
	// Small bands, so that the picture is put together from several.
	GConfig->SetString(Section, TEXT("MaxPicturePixels"), TEXT("4096"), GEngineIni);
	TSharedPtr<IWebBrowserWindow> Window = Page(FIntPoint(100, 100), 2.f, true);
	ASSERT_TRUE(LoadAndWait(*Window,
		TEXT("<body style='margin:0;background:transparent'><div style='width:25px;height:25px;background:#f00'></div>"
			 "<script>window.ue.probe.report('ratio '+devicePixelRatio+' '+innerWidth)</script></body>")));
	EXPECT_TRUE(WaitForReport(TEXT("ratio 2 50")));
	ASSERT_TRUE(Pump([&] { return Window->GetAlphaAt(FVector2D(0.1, 0.1)).Get(0) == 255 && Window->GetAlphaAt(FVector2D(0.1, 0.49)).Get(0) == 255; }));
	// A page that does not change is not taken again and again: within a few seconds (a loaded machine
	// may still be finishing the first pictures) a whole second passes with no new picture.
	bool bSettled = false;
	for (int32 Try = 0; Try < 10 && !bSettled; ++Try)
	{
		const uint64 Before = Window->GetPictureSerial();
		Pump([] { return false; }, 1.0);
		bSettled = Window->GetPictureSerial() == Before;
	}
	EXPECT_TRUE(bSettled);
	const UWebBrowserTexture* Picture = Cast<UWebBrowserTexture>(Window->GetTexture());
	ASSERT_NE(Picture, nullptr);
	EXPECT_EQ(Picture->GetWidth(), 100);
	EXPECT_EQ(Picture->GetHeight(), 100);
	auto Pixel = [&](int32 X, int32 Y) { return &Picture->GetPixels()[(Y * 100 + X) * 4]; };
	// Red (BGRA) where the box is, across the band edge at row 40; nothing below and beside it.
	for (int32 Y : {0, 39, 40, 49})
	{
		EXPECT_EQ(Pixel(10, Y)[2], 255) << Y;
		EXPECT_EQ(Pixel(10, Y)[3], 255) << Y;
	}
	EXPECT_EQ(Pixel(10, 50)[3], 0);
	EXPECT_EQ(Pixel(60, 10)[3], 0);
	EXPECT_EQ(Window->GetAlphaAt(FVector2D(0.9, 0.9)).Get(7), 0);
	EXPECT_FALSE(Window->GetAlphaAt(FVector2D(1.5, 0.5)).IsSet());

	// A new scale is a new device pixel ratio and a bigger picture.
	const uint64 Before = Window->GetPictureSerial();
	Window->SetDeviceScale(4.f);
	Window->SetViewportSize(FIntPoint(200, 200));
	Window->ExecuteJavascript(TEXT("window.ue.probe.report('now '+devicePixelRatio)"));
	EXPECT_TRUE(WaitForReport(TEXT("now 4")));
	ASSERT_TRUE(Pump([&] { return Window->GetPictureSerial() > Before && Cast<UWebBrowserTexture>(Window->GetTexture())->GetWidth() == 200; }));
	Window->SetDeviceScale(std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(Window->GetDeviceScale(), 4.f);
}

// A page that changes all the time is pictured at most FrameRate times a second of the engine
// clock: while the clock stands still no new picture comes, and one comes once the clock moves on.
TEST_F(WebBrowserPageTest, AChangingPageIsPicturedAtMostAtItsFrameRate)
{
	GConfig->SetString(Section, TEXT("FrameRate"), TEXT("1"), GEngineIni);
	FPlatformTime::EnableManualClock();
	TSharedPtr<IWebBrowserWindow> Window = Page();
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<div id='d'>0</div><script>let n=0;(function f(){d.textContent=n++;d.style.background=n%2?'#f00':'#00f';requestAnimationFrame(f)})()</script>")));
	// The clock has stood still since the page was made: its first picture is the only one taken,
	// and once it is there nothing is in flight.
	ASSERT_TRUE(Pump([&] { return Window->GetPictureSerial() > 0; }));
	const uint64 Still = Window->GetPictureSerial();
	Pump([] { return false; }, 1.5);
	EXPECT_EQ(Window->GetPictureSerial(), Still) << "no picture before a second of the engine clock has passed";
	FPlatformTime::AdvanceManualClock(1.0);
	EXPECT_TRUE(Pump([&] { return Window->GetPictureSerial() > Still; }));
}

TEST_F(WebBrowserPageTest, KeysTypeIntoTheFocusedField)
{
	TSharedPtr<IWebBrowserWindow> Window = Page();
	TArray<FString> Keyboard;
	Window->OnShowKeyboard().AddLambda([&](const FString& Text) { Keyboard.Add(FString(TEXT("show:")) + Text); });
	Window->OnDismissKeyboard().AddLambda([&] { Keyboard.Add(TEXT("hide")); });
	ASSERT_TRUE(LoadAndWait(*Window,
		TEXT("<body style='margin:0'><input id='f' value='x' style='position:absolute;left:0;top:0;width:200px;height:50px'"
			 " onkeydown=\"if(event.key==='Enter'){window.ue.probe.report('typed '+this.value)}\"><button style='position:absolute;top:60px'>b</button></body>")));
	Click(*Window, FVector2D(200.0, 100.0), FVector2D(150.0, 20.0));
	ASSERT_TRUE(Pump([&] { return Keyboard.Num() > 0; }));
	EXPECT_EQ(ToStd(Keyboard[0]), "show:x");
	const FModifierKeysState None;
	auto Type = [&](TCHAR C) { Window->OnKeyChar(FCharacterEvent(C, None, 0, false)); };
	auto Press = [&](const FKey& Key) {
		Window->OnKeyDown(FKeyEvent(Key, None, 0, false));
		Window->OnKeyUp(FKeyEvent(Key, None, 0, false));
	};
	Type(TEXT('a'));
	Type(TEXT('b'));
	Press(EKeys::BackSpace);
	Type(TEXT('c'));
	Press(EKeys::Enter);
	EXPECT_TRUE(WaitForReport(TEXT("typed xac")));
	Click(*Window, FVector2D(200.0, 100.0), FVector2D(5.0, 70.0));
	EXPECT_TRUE(Pump([&] { return Keyboard.Contains(TEXT("hide")); }));
}

TEST_F(WebBrowserPageTest, RequestsUnderTheBaseAreAnsweredHereAndNeverByTheNetwork)
{
	TSharedPtr<IWebBrowserWindow> Window = Page(FIntPoint(200, 100), 1.f, false, true);
	TArray<FString> Asked;
	Window->OnResourceRequest().BindLambda([&](const FString& Url, FWebBrowserResource& Out) {
		Asked.Add(Url);
		if (!Url.EndsWith(TEXT("/app.js")))
		{
			return false;
		}
		const FTCHARToUTF8 Script(TEXT("window.ue.probe.report('from the package')"));
		Out.Data.Append(reinterpret_cast<const uint8*>(Script.Get()), Script.Length());
		Out.MimeType = TEXT("text/javascript");
		return true;
	});
	ASSERT_TRUE(LoadAndWait(*Window,
		TEXT("<script src='/app.js'></script><script src='missing.js' onerror=\"window.ue.probe.report('missing refused')\"></script>")));
	EXPECT_TRUE(WaitForReport(TEXT("from the package")));
	EXPECT_TRUE(WaitForReport(TEXT("missing refused")));
	EXPECT_TRUE(Asked.Contains(TEXT("http://127.0.0.1/app.js")));
	EXPECT_TRUE(Asked.Contains(TEXT("http://127.0.0.1/missing.js")));
}

TEST_F(WebBrowserPageTest, RefusedBrokenAndStalledLoadsFailAndAreLoggedOnce)
{
	GConfig->SetString(Section, TEXT("LoadTimeout"), TEXT("5"), GEngineIni);
	FPlatformTime::EnableManualClock();
	FLogWatch Log;
	TSharedPtr<IWebBrowserWindow> Window = Page();
	TArray<EWebBrowserDocumentState> States;
	Window->OnDocumentStateChanged().AddLambda([&](EWebBrowserDocumentState S) { States.Add(S); });

	for (const TCHAR* Refused : {TEXT("file:///etc/passwd"), TEXT("javascript:alert(1)"), TEXT("chrome://settings"), TEXT("http://user@127.0.0.1/")})
	{
		Window->LoadURL(Refused);
		EXPECT_EQ(Window->GetDocumentLoadingState(), EWebBrowserDocumentState::Error) << ToStd(Refused);
	}
	EXPECT_EQ(Log.Count(TEXT("refused to load")), 4);

	// Nobody listens there: chromium's error is this page's failure.
	const FSilentServer Closed(false);
	const int ClosedPort = Closed.Port;
	Window->LoadURL(FString::Printf(TEXT("http://127.0.0.1:%d/"), ClosedPort));
	ASSERT_TRUE(Pump([&] { return Window->GetDocumentLoadingState() == EWebBrowserDocumentState::Error; }));
	EXPECT_EQ(Log.Count(TEXT("did not load")), 1);

	// Someone listens but never answers: the load times out on the engine clock.
	FSilentServer Silent;
	Window->LoadURL(FString::Printf(TEXT("http://127.0.0.1:%d/never"), Silent.Port));
	ASSERT_TRUE(Pump([&] { return Silent.HasCaller(); }));
	EXPECT_EQ(Window->GetDocumentLoadingState(), EWebBrowserDocumentState::Loading);
	FPlatformTime::AdvanceManualClock(6.0);
	ASSERT_TRUE(Pump([&] { return Window->GetDocumentLoadingState() == EWebBrowserDocumentState::Error; }));
	Pump([] { return false; }, 1.0);
	EXPECT_EQ(Log.Count(TEXT("did not finish loading within 5 s")), 1);
	EXPECT_EQ(Log.Count(TEXT("did not load")), 1) << "the stopped load is not reported again";

	// The page still works after all that.
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<p>fine</p>")));
}

TEST_F(WebBrowserPageTest, AWindowThatThePageOpensIsClosedAndReported)
{
	TSharedPtr<IWebBrowserWindow> Window = Page();
	TArray<FString> Opened;
	Window->OnPopup().AddLambda([&](const FString& Url) { Opened.Add(Url); });
	ASSERT_TRUE(LoadAndWait(*Window,
		TEXT("<button style='position:absolute;left:0;top:0;width:200px;height:50px' onclick=\"window.ue.probe.report('open '+window.open('other?x=1'))\">o</button>"
			 "<a target='_blank' href='http://127.0.0.1/link' style='position:absolute;left:0;top:60px;width:200px;height:40px;display:block'>l</a>")));
	Click(*Window, FVector2D(200.0, 100.0), FVector2D(50.0, 25.0));
	ASSERT_TRUE(WaitForReport(TEXT("open null")));
	ASSERT_EQ(Opened.Num(), 1);
	EXPECT_EQ(ToStd(Opened[0]), "http://127.0.0.1/other?x=1");
	// A link to a new window makes one, which is closed once its address is known.
	Click(*Window, FVector2D(200.0, 100.0), FVector2D(50.0, 80.0));
	ASSERT_TRUE(Pump([&] { return Opened.Num() == 2; }));
	EXPECT_EQ(ToStd(Opened[1]), "http://127.0.0.1/link");
	EXPECT_EQ(ToStd(Window->GetUrl()), "http://127.0.0.1/");
}

// A window whose address never comes (a link to a blank page) is closed after PopupCloseSeconds of
// the engine clock, and nothing is reported for it.
TEST_F(WebBrowserPageTest, AWindowWhoseAddressNeverComesIsClosedAfterItsTime)
{
	GConfig->SetString(Section, TEXT("PopupCloseSeconds"), TEXT("1"), GEngineIni);
	FPlatformTime::EnableManualClock();
	TSharedPtr<IWebBrowserWindow> Window = Page();
	TArray<FString> Opened;
	Window->OnPopup().AddLambda([&](const FString& Url) { Opened.Add(Url); });
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<a target='_blank' href='about:blank' style='position:absolute;left:0;top:0;width:200px;height:100px;display:block'>l</a>")));
	const FWebBrowserSingleton* Browser = static_cast<const FWebBrowserSingleton*>(IWebBrowserModule::Get().GetSingleton());
	Click(*Window, FVector2D(200.0, 100.0), FVector2D(50.0, 50.0));
	ASSERT_TRUE(Pump([&] { return Browser->GetPopupCount() == 1; }));
	Pump([] { return false; }, 0.5);
	EXPECT_EQ(Browser->GetPopupCount(), 1) << "kept while its time runs";
	FPlatformTime::AdvanceManualClock(1.5);
	EXPECT_TRUE(Pump([&] { return Browser->GetPopupCount() == 0; }));
	EXPECT_TRUE(Opened.IsEmpty());
}

// A hostile page opens a window on each of 500 clicks while the engine clock stands still (none
// is closed by its time): it keeps at most MaxOpenPopupsPerPage open, the rest are closed at once
// and said in one line, and the page, and another page's window, keep working. Windows whose
// address comes at once are not held, and then the budget of new windows (PopupBurst, refilling
// PopupsPerSecond) bounds how many are opened and reported; that later burst is said once too.
TEST_F(WebBrowserPageTest, AFloodOfWindowsIsClosedAtOncePastThePagesBudgetAndCap)
{
	FPlatformTime::EnableManualClock();
	FLogWatch Log;
	const FWebBrowserSingleton* Browser = static_cast<const FWebBrowserSingleton*>(IWebBrowserModule::Get().GetSingleton());
	const FString Link = TEXT("<a id='l' target='_blank' href='%s' style='position:absolute;left:0;top:0;width:200px;height:100px;display:block'>l</a>");
	TSharedPtr<IWebBrowserWindow> Window = Page();
	TArray<FString> Opened;
	Window->OnPopup().AddLambda([&](const FString& Url) { Opened.Add(Url); });
	ASSERT_TRUE(LoadAndWait(*Window, FString::Printf(*Link, TEXT("about:blank"))));
	const FChromiumBrowserWindow& Chromium = static_cast<const FChromiumBrowserWindow&>(*Window);
	const FWebBrowserTimings Defaults;
	const int32 Clicks = 500;
	for (int32 I = 0; I < Clicks; ++I)
	{
		Click(*Window, FVector2D(200.0, 100.0), FVector2D(50.0, 50.0));
	}
	ASSERT_TRUE(Pump([&] { return Browser->GetPopupCount() + Chromium.GetDrops().Windows >= Clicks; }, 100.0)) << Browser->GetPopupCount();
	EXPECT_EQ(Browser->GetPopupCount(), Defaults.MaxOpenPopups);
	EXPECT_EQ(Chromium.GetDrops().Windows, Clicks - Defaults.MaxOpenPopups);
	Window->ExecuteJavascript(TEXT("window.ue.probe.report('still here')"));
	EXPECT_TRUE(WaitForReport(TEXT("still here")));
	EXPECT_TRUE(Pump([&] { return Log.Count(TEXT("new windows past its budget")) == 1; }));

	// Another page's windows count for that page.
	TSharedPtr<IWebBrowserWindow> Other = Page();
	TArray<FString> OtherOpened;
	Other->OnPopup().AddLambda([&](const FString& Url) { OtherOpened.Add(Url); });
	ASSERT_TRUE(LoadAndWait(*Other, FString::Printf(*Link, TEXT("http://127.0.0.1/other"))));
	Click(*Other, FVector2D(200.0, 100.0), FVector2D(50.0, 50.0));
	ASSERT_TRUE(Pump([&] { return OtherOpened.Num() == 1; }));
	EXPECT_EQ(ToStd(OtherOpened[0]), "http://127.0.0.1/other");

	// Past their time the held windows go and the budget is full again; windows with an address
	// are reported and closed at once, as many as the budget holds, one click at a time.
	FPlatformTime::AdvanceManualClock(Defaults.PopupBurst / Defaults.PopupsPerSecond + 2.0);
	ASSERT_TRUE(Pump([&] { return Browser->GetPopupCount() == 0; }));
	Window->ExecuteJavascript(TEXT("document.getElementById('l').href='http://127.0.0.1/w';window.ue.probe.report('moved')"));
	ASSERT_TRUE(WaitForReport(TEXT("moved")));
	const int64 Dropped = Chromium.GetDrops().Windows;
	auto Settled = [&](int32 Count) { return Pump([&] { return Opened.Num() + int32(Chromium.GetDrops().Windows - Dropped) == Count; }); };
	const int32 Paced = 20;
	for (int32 I = 0; I < Paced; ++I)
	{
		Click(*Window, FVector2D(200.0, 100.0), FVector2D(50.0, 50.0));
		ASSERT_TRUE(Settled(I + 1)) << I;
	}
	EXPECT_EQ(Opened.Num(), int32(Defaults.PopupBurst));
	ASSERT_FALSE(Opened.IsEmpty());
	EXPECT_EQ(ToStd(Opened[0]), "http://127.0.0.1/w");
	FPlatformTime::AdvanceManualClock(1.0 / Defaults.PopupsPerSecond);
	Click(*Window, FVector2D(200.0, 100.0), FVector2D(50.0, 50.0));
	ASSERT_TRUE(Settled(Paced + 1));
	EXPECT_EQ(Opened.Num(), int32(Defaults.PopupBurst) + 1) << "the budget refills with the engine clock";
	EXPECT_EQ(Log.Count(TEXT("new windows past its budget")), 2) << "each burst of drops said once, the later one after a quiet time";
}

TEST_F(WebBrowserPageTest, ACrashedPageIsLoadedOnceMore)
{
	FLogWatch Log;
	TSharedPtr<IWebBrowserWindow> Window = Page();
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<script>window.ue.probe.report('up')</script>")));
	ASSERT_TRUE(WaitForReport(TEXT("up")));
	static_cast<FChromiumBrowserWindow&>(*Window).SendCommand(TEXT("Page.crash"), MakeShared<FJsonObject>());
	ASSERT_TRUE(Pump([&] { return Probe->Reports.Num() == 2 && Window->GetDocumentLoadingState() == EWebBrowserDocumentState::Completed; }));
	EXPECT_TRUE(Window->IsValid());
	EXPECT_EQ(Log.Count(TEXT("crashed; it is loaded again")), 1);
}

// The browser dies: it starts again at once, and its page comes back by itself with its document
// and its bound object; a new page shows in it too.
TEST_F(WebBrowserPageTest, PagesOfABrowserThatDiedAreOpenedAgainInTheNextOne)
{
	FLogWatch Log;
	TSharedPtr<IWebBrowserWindow> Window = Page();
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<script>window.ue.probe.report('up '+location.href)</script>")));
	ASSERT_TRUE(WaitForReport(TEXT("up http://127.0.0.1/")));
	FWebBrowserSingleton* Browser = static_cast<FWebBrowserSingleton*>(IWebBrowserModule::Get().GetSingleton());
	const int32 Pid = Browser->GetProcessId();
	ASSERT_GT(Pid, 0);
	kill(-Pid, SIGKILL);
	ASSERT_TRUE(Pump([&] { return Probe->Reports.Num() == 2; }));
	EXPECT_EQ(ToStd(Probe->Reports[1]), "up http://127.0.0.1/");
	EXPECT_TRUE(Window->IsValid());
	EXPECT_NE(Browser->GetProcessId(), Pid);
	EXPECT_EQ(Log.Count(TEXT("the browser stopped")), 1);
	EXPECT_EQ(Log.Count(TEXT("its pages are opened again")), 1);
	TSharedPtr<IWebBrowserWindow> Next = Page();
	ASSERT_TRUE(Next);
	ASSERT_TRUE(LoadAndWait(*Next, TEXT("<script>window.ue.probe.report('back')</script>")));
	EXPECT_TRUE(WaitForReport(TEXT("back")));
}

TEST_F(WebBrowserPageTest, ABrowserThatKeepsDyingIsGivenUpUntilItIsShutDown)
{
	IWebBrowserSingleton* Browser = IWebBrowserModule::Get().GetSingleton();
	auto Pid = [&] { return static_cast<FWebBrowserSingleton*>(Browser)->GetProcessId(); };
	// Kills the browser under a shown page: it comes back loaded in a new one, or goes.
	auto KillIt = [&](IWebBrowserWindow& Window, bool bComesBack) {
		const int32 Dead = Pid();
		ASSERT_GT(Dead, 0);
		kill(-Dead, SIGKILL);
		if (bComesBack)
		{
			ASSERT_TRUE(Pump([&] { return Pid() > 0 && Pid() != Dead && Window.GetDocumentLoadingState() == EWebBrowserDocumentState::Completed; }));
			EXPECT_TRUE(Window.IsValid());
		}
		else
		{
			ASSERT_TRUE(Pump([&] { return !Window.IsValid(); }));
		}
	};
	FLogWatch Log;
	TSharedPtr<IWebBrowserWindow> Window = Page();
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<p>x</p>")));
	for (int32 Death = 0; Death < 4; ++Death)
	{
		KillIt(*Window, Death < 3);
		ASSERT_FALSE(HasFatalFailure()) << "death " << Death;
	}
	EXPECT_EQ(Log.Count(TEXT("its pages are opened again")), 3);
	EXPECT_EQ(Log.Count(TEXT("web pages are not shown")), 1);
	EXPECT_FALSE(Browser->CreateBrowserWindow(FCreateBrowserWindowSettings()).IsValid());

	// Shut down on purpose, it starts afresh: a death after that is restarted again.
	Browser->Shutdown();
	TSharedPtr<IWebBrowserWindow> Again = Page();
	ASSERT_TRUE(Again);
	ASSERT_TRUE(LoadAndWait(*Again, TEXT("<p>y</p>")));
	KillIt(*Again, true);
	ASSERT_FALSE(HasFatalFailure());
	EXPECT_EQ(Log.Count(TEXT("its pages are opened again")), 4);
}

// A page prints a console line longer than the browser's connection takes: that message is dropped
// for its page, and no page goes (the other keeps working, the loud one too); after four such loads
// a new page still shows.
TEST_F(WebBrowserPageTest, AConsoleLineTooBigForTheConnectionEndsNoPage)
{
	FLogWatch Log;
	TSharedPtr<IWebBrowserWindow> Other = Page();
	ASSERT_TRUE(LoadAndWait(*Other, TEXT("<p>other</p>")));
	TSharedPtr<IWebBrowserWindow> Loud = Page();
	for (int32 Load = 0; Load < 4; ++Load)
	{
		const FString Said = FString::Printf(TEXT("said %d"), Load);
		ASSERT_TRUE(LoadAndWait(*Loud, FString::Printf(TEXT("<script>console.log('x'.repeat(17000000));window.ue.probe.report('%s')</script>"), *Said),
			FString::Printf(TEXT("http://127.0.0.1/loud%d"), Load)))
			<< Load;
		ASSERT_TRUE(WaitForReport(Said)) << Load;
	}
	ASSERT_TRUE(Other->IsValid());
	Other->ExecuteJavascript(TEXT("window.ue.probe.report('other still here')"));
	EXPECT_TRUE(WaitForReport(TEXT("other still here")));
	TSharedPtr<IWebBrowserWindow> Later = Page();
	ASSERT_TRUE(Later);
	ASSERT_TRUE(LoadAndWait(*Later, TEXT("<script>window.ue.probe.report('later')</script>")));
	EXPECT_TRUE(WaitForReport(TEXT("later")));
	EXPECT_EQ(Log.Count(TEXT("the browser stopped")), 0);
	EXPECT_GE(Log.Count(TEXT("more than a page may")), 1);
}

// A burst of 200,000 bridge calls: on the engine clock, which stands still, the first CallBurst reach
// the object in order and the rest are dropped as they arrive, never queued for the game thread,
// with one log line. Calls get through again once the rate allows; a later burst is said again.
TEST_F(WebBrowserPageTest, ABurstOfBridgeCallsPastThePagesRateIsDroppedAsItArrives)
{
	FPlatformTime::EnableManualClock();
	FLogWatch Log;
	TSharedPtr<IWebBrowserWindow> Window = Page();
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<p>calls</p>")));
	const FChromiumBrowserWindow& Chromium = static_cast<const FChromiumBrowserWindow&>(*Window);
	const int32 Calls = 200000;
	const int32 Allowed = int32(FDevToolsIntake::CallBurst);
	const int32 ReportsBefore = Probe->Reports.Num();
	const int64 QueuedBefore = FWebSocketsModule::GetTextBytesQueued();
	Window->ExecuteJavascript(FString::Printf(TEXT("for(let i=0;i<%d;i++){window.ue.probe.report('c'+i)}"), Calls));
	auto Arrived = [&] { return Probe->Reports.Num() - ReportsBefore; };
	ASSERT_TRUE(Pump([&] { return Arrived() + Chromium.GetDrops().Calls >= Calls; }, 100.0));
	ASSERT_EQ(Arrived(), Allowed);
	for (int32 I = 0; I < Allowed; ++I)
	{
		ASSERT_EQ(ToStd(Probe->Reports[ReportsBefore + I]), "c" + std::to_string(I));
	}
	EXPECT_EQ(Chromium.GetDrops().Calls, Calls - Allowed);
	EXPECT_LT(FWebSocketsModule::GetTextBytesQueued() - QueuedBefore, int64(Allowed) * 1024) << "what is dropped never waits for the game thread";
	EXPECT_EQ(Log.Count(TEXT("more than a page may")), 1);

	FPlatformTime::AdvanceManualClock(1.0);
	Window->ExecuteJavascript(TEXT("window.ue.probe.report('after')"));
	ASSERT_TRUE(WaitForReport(TEXT("after")));
	FPlatformTime::AdvanceManualClock(10.0);
	Window->ExecuteJavascript(FString::Printf(TEXT("for(let i=0;i<%d;i++){window.ue.probe.report('d'+i)}"), 2 * Allowed));
	ASSERT_TRUE(Pump([&] { return Chromium.GetDrops().Calls == (Calls - Allowed) + (2 * Allowed - Allowed); }));
	EXPECT_TRUE(Pump([&] { return Log.Count(TEXT("more than a page may")) == 2; }));
}

// A page keeps calling with big texts while no frame runs: what waits for the game thread from it
// never passes MaxWaitingCallBytes. Once frames run again its calls arrive within its rate, it still
// answers, and the whole stream is said once.
TEST_F(WebBrowserPageTest, AStreamOfBigCallsNeverHasMoreThanThePagesCapWaiting)
{
	FLogWatch Log;
	TSharedPtr<IWebBrowserWindow> Window = Page();
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<script>window.stream=()=>{const s='y'.repeat(128*1024);"
										  "window.timer=setInterval(()=>{for(let i=0;i<8;i++){window.ue.probe.report(s)}},20)}</script>")));
	const FChromiumBrowserWindow& Chromium = static_cast<const FChromiumBrowserWindow&>(*Window);
	const auto Started = std::chrono::steady_clock::now();
	Window->ExecuteJavascript(TEXT("stream()"));
	ASSERT_TRUE(Pump([&] { return Probe->Reports.Num() > 0; }));
	const int64 QueuedBefore = FWebSocketsModule::GetTextBytesQueued();
	const int64 Cap = FDevToolsIntake::MaxWaitingCallBytes;
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Chromium.GetDrops().Waiting > 0 || FWebSocketsModule::GetTextBytesQueued() - QueuedBefore > 4 * Cap; }, 60.0));
	EXPECT_LE(FWebSocketsModule::GetTextBytesQueued() - QueuedBefore, Cap + 128 * 1024);

	const int32 Before = Probe->Reports.Num();
	ASSERT_TRUE(Pump([&] { return Probe->Reports.Num() > Before + 8; }));
	Window->ExecuteJavascript(TEXT("clearInterval(window.timer);window.ue.probe.report('stopped')"));
	EXPECT_TRUE(WaitForReport(TEXT("stopped")));
	// Said once for the stream's burst; a slow (checked) build can leave a lull of the burst's quiet
	// time between drops, which starts another.
	const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
	const int32 Said = Log.Count(TEXT("more than a page may"));
	EXPECT_GE(Said, 1);
	EXPECT_LE(Said, 1 + int32(Seconds / FDevToolsDropReport::QuietSeconds)) << "once a burst, over " << Seconds << " s";
}

TEST_F(WebBrowserPageTest, TheProfileFolderIsPrivateAndGoesWithTheBrowser)
{
	TSharedPtr<IWebBrowserWindow> Window = Page();
	ASSERT_TRUE(LoadAndWait(*Window, TEXT("<p>x</p>")));
	IWebBrowserSingleton* Browser = IWebBrowserModule::Get().GetSingleton();
	const std::string Profile = ToStd(Browser->GetProfileDir());
	ASSERT_FALSE(Profile.empty());
	struct stat St;
	ASSERT_EQ(stat(Profile.c_str(), &St), 0);
	EXPECT_EQ(St.st_mode & 0777, 0700u);
	Browser->Shutdown();
	EXPECT_NE(stat(Profile.c_str(), &St), 0);
	EXPECT_FALSE(Window->IsValid());
	// A page made afterwards starts a new browser with a new folder.
	TSharedPtr<IWebBrowserWindow> Next = Page();
	ASSERT_TRUE(LoadAndWait(*Next, TEXT("<p>y</p>")));
	EXPECT_NE(ToStd(Browser->GetProfileDir()), Profile);
}

TEST(WebBrowserStandInTest, WithoutChromiumNoPageIsMadeAndThatIsSaidOnce)
{
	SetGameThread();
	if (!GConfig)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	GConfig->SetString(Section, TEXT("BrowserPath"), TEXT("/nonexistent/chromium"), GEngineIni);
	FLogWatch Log;
	IWebBrowserSingleton* Browser = IWebBrowserModule::Get().GetSingleton();
	Browser->Shutdown();
	EXPECT_FALSE(Browser->CreateBrowserWindow(FCreateBrowserWindowSettings()).IsValid());
	EXPECT_FALSE(Browser->IsAvailable());
	TSharedRef<SWebBrowser> Widget = SNew(SWebBrowser);
	EXPECT_FALSE(Widget->EnsureBrowserWindow());
	EXPECT_FALSE(Widget->HasBrowserWindow());
	Widget->LoadString(TEXT("<p>x</p>"), Base);
	EXPECT_FALSE(Widget->IsLoading());
	EXPECT_EQ(Log.Count(TEXT("is installed")), 1);
	Browser->Shutdown();
	GConfig->SetString(Section, TEXT("BrowserPath"), TEXT(""), GEngineIni);

	// The program's switches: headless, loopback DevTools, no sandbox only for root.
	const TArray<FString> AsUser = FChromiumProcess::MakeArguments(TEXT("/p"), false);
	EXPECT_TRUE(AsUser.Contains(TEXT("--headless")));
	EXPECT_TRUE(AsUser.Contains(TEXT("--remote-debugging-port=0")));
	EXPECT_TRUE(AsUser.Contains(TEXT("--user-data-dir=/p")));
	EXPECT_FALSE(AsUser.Contains(TEXT("--no-sandbox")));
	EXPECT_TRUE(FChromiumProcess::MakeArguments(TEXT("/p"), true).Contains(TEXT("--no-sandbox")));
}

// A browser program that never opens its DevTools port is stopped after StartTimeout seconds of the
// engine clock; with no restarts allowed (MaxRestarts=0) web pages are then not shown.
TEST(WebBrowserStandInTest, ABrowserThatDoesNotStartInTimeIsStoppedAndPagesAreNotShownPastItsRestarts)
{
	SetGameThread();
	VornicTests::FScratchFolder Folder("vornic-browser-silent");
	ASSERT_TRUE(Folder.Write("silent-browser", "#!/bin/sh\nexec sleep 600\n"));
	ASSERT_EQ(chmod(Folder.Path("silent-browser").c_str(), 0700), 0);
	const VornicTests::FScopedSetting Path(Section, TEXT("BrowserPath"), UTF8_TO_TCHAR(Folder.Path("silent-browser").c_str()));
	const VornicTests::FScopedSetting Timeout(Section, TEXT("StartTimeout"), TEXT("5"));
	const VornicTests::FScopedSetting Restarts(Section, TEXT("MaxRestarts"), TEXT("0"));
	IWebBrowserSingleton* Browser = IWebBrowserModule::Get().GetSingleton();
	Browser->Shutdown();
	FPlatformTime::EnableManualClock();
	FLogWatch Log;
	TSharedPtr<IWebBrowserWindow> Window = Browser->CreateBrowserWindow(FCreateBrowserWindowSettings());
	ASSERT_TRUE(Window.IsValid());
	VornicTests::PumpPages([] { return false; }, 0.5);
	EXPECT_TRUE(Window->IsValid()) << "still starting";
	FPlatformTime::AdvanceManualClock(6.0);
	EXPECT_TRUE(VornicTests::PumpPages([&] { return !Window->IsValid(); }, 10.0));
	EXPECT_EQ(Log.Count(TEXT("the browser stopped (it did not start within 5 s)")), 1);
	EXPECT_EQ(Log.Count(TEXT("web pages are not shown")), 1);
	EXPECT_FALSE(Browser->CreateBrowserWindow(FCreateBrowserWindowSettings()).IsValid());
	FPlatformTime::DisableManualClock();
	Browser->Shutdown();
}

// A page's side and a text page made into a data address are capped by their settings, with no
// browser needed to see it.
TEST(WebBrowserStandInTest, APagesSideAndADataAddressStayWithinTheirSettings)
{
	SetGameThread();
	FCreateBrowserWindowSettings Settings;
	Settings.ViewportSize = FIntPoint(9000, 300);
	{
		FChromiumBrowserWindow Wide(Settings, FWebBrowserTimings());
		EXPECT_EQ(Wide.GetViewportSize(), FIntPoint(8192, 300));
	}
	const VornicTests::FScopedSetting Side(Section, TEXT("MaxPageSide"), TEXT("1000"));
	const VornicTests::FScopedSetting DataChars(Section, TEXT("MaxDataUrlChars"), TEXT("1024"));
	FLogWatch Log;
	Settings.Contents = FString::ChrN(600, TEXT('a'));
	FChromiumBrowserWindow Window(Settings, FWebBrowserTimings());
	EXPECT_EQ(Window.GetViewportSize(), FIntPoint(1000, 300));
	Window.SetViewportSize(FIntPoint(2000, 5000));
	EXPECT_EQ(Window.GetViewportSize(), FIntPoint(1000, 1000));
	EXPECT_EQ(Window.GetDocumentLoadingState(), EWebBrowserDocumentState::Loading) << "600 bytes make a data address of 837 characters";
	Window.LoadString(FString::ChrN(1000, TEXT('a')), TEXT("about:blank"));
	EXPECT_EQ(Window.GetDocumentLoadingState(), EWebBrowserDocumentState::Error);
	EXPECT_EQ(Log.Count(TEXT("refused a page of 1000 bytes")), 1);
}
