// The web page widget over chromium (skipped where it is not installed): a page handed over as
// text runs once the widget is drawn, its button reaches the object bound on load, characters
// typed through the widget arrive, and the raster scale is the page's device pixel ratio.
#include "GUI/VornicWebBrowser.h"
#include "HAL/GameThread.h"
#include "IWebBrowserSingleton.h"
#include "IWebBrowserWindow.h"
#include "Input/Events.h"
#include "Input/HittestGrid.h"
#include "InputCoreTypes.h"
#include "Layout/Geometry.h"
#include "Misc/ConfigCacheIni.h"
#include "Rendering/DrawElements.h"
#include "Styling/WidgetStyle.h"
#include "SWebBrowser.h"
#include "Tests/WebBrowserTestSupport.h"
#include "Types/PaintArgs.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WebBrowserModule.h"
#include "WebPageProbe.h"

#include <gtest/gtest.h>


namespace
{
	using VornicTests::PumpPages;

	// Draws the widget once at Size, as a panel's widget component does.
	void Draw(SWidget& Widget, FVector2D Size)
	{
		FHittestGrid Grid;
		FSlateWindowElementList Elements;
		Elements.SetWindowSize(Size);
		const FGeometry Geometry = FGeometry::MakeRoot(Size, FSlateLayoutTransform());
		Widget.Paint(FPaintArgs(nullptr, Grid, FVector2D(0.0, 0.0), 0.0, 0.f), Geometry, FSlateRect(0.f, 0.f, float(Size.X), float(Size.Y)), Elements, 0, FWidgetStyle(), true);
	}

	class VornicWebBrowserTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!VornicTests::StartChromiumTest())
			{
				GTEST_SKIP() << "chromium is not installed";
			}
			Probe = NewObject<UWebPageProbe>(GetTransientPackage());
			Probe->AddToRoot();
			Browser = NewObject<UVornicWebBrowser>(GetTransientPackage());
			Browser->AddToRoot();
		}
		void TearDown() override
		{
			if (Browser)
			{
				Browser->ReleaseSlateResources(true);
				Browser->RemoveFromRoot();
				Probe->RemoveFromRoot();
				IWebBrowserModule::Get().GetSingleton()->Shutdown();
			}
		}

		UWebPageProbe* Probe = nullptr;
		UVornicWebBrowser* Browser = nullptr;
	};
}

TEST_F(VornicWebBrowserTest, APageButtonReachesTheObjectBoundOnLoad)
{
	Browser->bSupportsTransparency = true;
	TSharedPtr<WBBindUObjectParams> Binding = MakeShared<WBBindUObjectParams>();
	Binding->Name = TEXT("VornicPage");
	Binding->Object = Probe;
	Browser->BindUObjectOnLoad(Binding);
	int32 Loaded = 0;
	Browser->OnPageLoaded.AddLambda([&Loaded](bool bOk) { Loaded += bOk ? 1 : 0; });
	Browser->SetRasterScale(2.f);

	// Handed over before the widget is drawn: kept, and loaded in chromium once it is.
	Browser->LoadString(
		TEXT("<body style='margin:0'><button id='b' style='position:absolute;left:0;top:0;width:100px;height:50px'"
			 " onclick=\"window.ue.vornicpage.pressed('button '+devicePixelRatio)\">go</button>"
			 "<input id='f' style='position:absolute;left:0;top:60px;width:100px;height:30px' onkeydown=\"if(event.key==='Enter'){window.ue.vornicpage.pressed('typed '+this.value)}\"></body>"),
		TEXT("http://127.0.0.1/"));
	EXPECT_EQ(Loaded, 1) << "without its page a text counts as loaded at once";
	EXPECT_FALSE(Browser->HasNativeView());
	TSharedRef<SWidget> Widget = Browser->TakeWidget();
	Draw(*Widget, FVector2D(400.0, 200.0));
	ASSERT_TRUE(Browser->HasNativeView());
	ASSERT_TRUE(PumpPages([&] { return Loaded == 2; }));
	EXPECT_EQ(Browser->GetNumLoads(), 1);

	// A click in the widget (its layout is half its pixels at raster scale 2).
	TSharedPtr<IWebBrowserWindow> Window = Browser->GetWebBrowserWidget()->GetBrowserWindow();
	const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(400.0, 200.0), FSlateLayoutTransform());
	const FPointerEvent Press(0, FVector2D(100.0, 50.0), EKeys::LeftMouseButton);
	Window->OnMouseButtonDown(Geometry, Press);
	Window->OnMouseButtonUp(Geometry, Press);
	ASSERT_TRUE(PumpPages([&] { return Probe->Calls.Contains(TEXT("button 2")); }));

	// Characters from the field keyboard: control characters press their keys.
	const FPointerEvent Field(0, FVector2D(100.0, 150.0), EKeys::LeftMouseButton);
	Window->OnMouseButtonDown(Geometry, Field);
	Window->OnMouseButtonUp(Geometry, Field);
	Browser->HandleModifierCharacter(TEXT("abx\bc\n"));
	ASSERT_TRUE(PumpPages([&] { return Probe->Calls.Contains(TEXT("typed abc")); })) << TCHAR_TO_UTF8(*FString::Join(Probe->Calls, TEXT("|")));
	EXPECT_EQ(Probe->Calls.FilterByPredicate([](const FString& C) { return C.StartsWith(TEXT("button")); }).Num(), 1);

	// The page's alpha: the button is opaque, the page around it see-through.
	ASSERT_TRUE(PumpPages([&] { return Browser->GetAlphaAt(FVector2D(0.1, 0.1)).Get(0) == 255; }));
	EXPECT_EQ(Browser->GetAlphaAt(FVector2D(0.9, 0.9)).Get(255), 0);
}
