// The renderer in a window on a virtual X display: the picture it shows equals the off-screen
// picture of the same scene (compared region by region), the window's keyboard and mouse reach the
// player's input, plain and enhanced, minimising the window takes the application off the screen, and
// the window presents a frame only when what it draws from changed; the viewport's window moves the
// window on the desktop and knows whether the desktop frames it.
#include "Engine/GameEngine.h"
#include "Engine/GameViewportClient.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/LocalPlayer.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/Texture2D.h"
#include "Engine/WindowMode.h"
#include "Engine/World.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformMisc.h"
#include "InputAction.h"
#include "InputCoreTypes.h"
#include "InputMappingContext.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/App.h"
#include "Misc/CoreDelegates.h"
#include "RendererModule.h"
#include "RendererTestScene.h"
#include "SceneViewExtension.h"
#include "Rendering/DrawElements.h"
#include "Styling/SlateBrush.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/VirtualDisplay.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <vector>

using namespace RendererTest;
using VornicTests::FVirtualDisplay;

namespace
{
	bool StartWindow(FIntPoint Size)
	{
		FRendererStartOptions Options;
		Options.Mode = ERendererMode::Window;
		Options.WindowSize = Size;
		return FRendererModule::Start(Options) && FRendererModule::GetRunningMode() == ERendererMode::Window;
	}

	void PushKey(SDL_Scancode Code, bool bDown)
	{
		SDL_Event Event{};
		Event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
		Event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
		Event.key.keysym.scancode = Code;
		SDL_PushEvent(&Event);
	}
}

namespace WindowTestExtensions
{
	// A scene view extension that counts the frames it saw begin; it may say it changes nothing drawn.
	class FWatcher : public FSceneViewExtensionBase
	{
	public:
		FWatcher(const FAutoRegister& AutoRegister, bool bInChangesDrawing) : FSceneViewExtensionBase(AutoRegister), bChanges(bInChangesDrawing) {}
		void BeginRenderViewFamily(FSceneViewFamily&) override { ++Begun; }
		bool ChangesDrawing() const override { return bChanges; }
		int32 Begun = 0;

	private:
		bool bChanges = true;
	};
}

class WindowTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!FRendererModule::CanOpenHeadlessDevice())
		{
			GTEST_SKIP() << "No EGL device can be opened in this environment";
		}
		FString Error;
		ASSERT_TRUE(Display.Start(Error)) << TCHAR_TO_UTF8(*Error);
		ASSERT_TRUE(StartWindow(Size)) << "no OpenGL 4.5 window on the virtual display";
	}
	void TearDown() override
	{
		FRendererModule::Stop();
		Display.Stop();
	}
	const FIntPoint Size = FIntPoint(320, 240);
	FVirtualDisplay Display;
};

TEST_F(WindowTest, WindowShowsTheSamePictureAsTheHeadlessRun)
{
	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	BuildCubeScene(World);
	ASSERT_EQ(GetSceneRenderer()->GetWindowSize(), Size);
	const FSceneViewFamily Family = MakeFamily(World, CubeSceneView(Size), Size);
	FRenderedImage Shown;
	ASSERT_TRUE(GetSceneRenderer()->RenderToWindow(Family, &Shown));
	Dump(Shown, TEXT("Window"));
	FRendererModule::Stop();
	ASSERT_TRUE(EnsureHeadlessRenderer());
	FRenderedImage Headless;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(Family, Headless));
	ASSERT_EQ(Shown.Size, Headless.Size);
	EXPECT_GT(Fraction(Shown, 0.45f, 0.45f, 0.55f, 0.6f, IsRed), 0.95f);
	// Block by block (8 x 6 blocks) the two pictures agree to within 8-bit rounding.
	float Worst = 0.f;
	for (int32 BY = 0; BY < 6; ++BY)
	{
		for (int32 BX = 0; BX < 8; ++BX)
		{
			const FLinearColor A = Average(Shown, BX / 8.f, BY / 6.f, (BX + 1) / 8.f, (BY + 1) / 6.f);
			const FLinearColor B = Average(Headless, BX / 8.f, BY / 6.f, (BX + 1) / 8.f, (BY + 1) / 6.f);
			Worst = FMath::Max(Worst, FMath::Max3(FMath::Abs(A.R - B.R), FMath::Abs(A.G - B.G), FMath::Abs(A.B - B.B)));
		}
	}
	EXPECT_LT(Worst, 0.02f);
}

// A frame drawn from the same scene, view and widgets as the picture the window shows is not drawn
// again; any change to what the picture is made of (placement, material, texture pixels, view,
// widgets), the window system losing the picture, or a caller reading it draws a new one. A kept
// frame still counts as rendering what it shows.
TEST_F(WindowTest, TheWindowPresentsAFrameOnlyWhenWhatItDrawsChanged)
{
	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	const FCubeScene Scene = BuildCubeScene(World);
	UTexture2D* Checker = MakeChecker(16, 4, FColor::White, FColor::Black);
	UMaterialInterface* Tile = MakeMaterial(FLinearColor::White, Checker);
	AStaticMeshActor* Board = Place(World, MakePlane(100.f), Tile, FVector(0, 0, 120), FRotator(0, 0, 90));
	ISceneRenderer* Renderer = GetSceneRenderer();
	FSceneViewFamily Family = MakeFamily(World, CubeSceneView(Size), Size);
	FSlateWindowElementList Widgets;
	const FSlateColorBrush Plate(FLinearColor(0.1f, 0.5f, 0.2f, 0.8f));
	const FGeometry Root = FGeometry::MakeRoot(FVector2D(Size.X, Size.Y), FSlateLayoutTransform());
	FSlateDrawElement::MakeBox(Widgets, 1, Root.ToPaintGeometry(FVector2D(10, 10), FVector2D(80, 40)), &Plate);
	Family.UIOverlay = &Widgets;
	UMaterialInstanceDynamic* CubeMaterial = Cast<UMaterialInstanceDynamic>(Scene.Cube->GetStaticMeshComponent()->GetMaterial(0));
	ASSERT_NE(CubeMaterial, nullptr);

	struct FCase
	{
		const char* Name;
		std::function<void()> Change;
		bool bDrawn;
	};
	const auto Nothing = [] {};
	const FCase Cases[] = {
		{"the first frame", Nothing, true},
		{"the same frame", Nothing, false},
		{"the same frame again", Nothing, false},
		{"the cube moved", [&] { Scene.Cube->SetActorLocation(FVector(0, 20, 50)); }, true},
		{"nothing moved since", Nothing, false},
		{"a material's colour", [&] { CubeMaterial->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.1f, 0.8f, 0.1f)); }, true},
		{"a texture's pixels", [&] { Checker->UpdateResource(); }, true},
		{"the view turned", [&] { Family.Views[0].ViewRotation.Yaw += 0.5; }, true},
		{"a widget added", [&] { FSlateDrawElement::MakeBox(Widgets, 2, Root.ToPaintGeometry(FVector2D(100, 10), FVector2D(40, 40)), &Plate); }, true},
		{"the widgets painted alike", [&] {
			 Widgets.ResetElementList();
			 FSlateDrawElement::MakeBox(Widgets, 1, Root.ToPaintGeometry(FVector2D(10, 10), FVector2D(80, 40)), &Plate);
			 FSlateDrawElement::MakeBox(Widgets, 2, Root.ToPaintGeometry(FVector2D(100, 10), FVector2D(40, 40)), &Plate);
		 },
			false},
		{"a widget's tint", [&] {
			 Widgets.ResetElementList();
			 FSlateDrawElement::MakeBox(Widgets, 1, Root.ToPaintGeometry(FVector2D(10, 10), FVector2D(80, 40)), &Plate, ESlateDrawEffect::None, FLinearColor(1, 0, 0, 1));
		 },
			true},
		{"the board hidden", [&] { Board->SetActorHiddenInGame(true); }, true},
		{"the window exposed", [&] {
			 SDL_Event Exposed{};
			 Exposed.type = SDL_WINDOWEVENT;
			 Exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
			 SDL_PushEvent(&Exposed);
			 Renderer->PumpEvents();
		 },
			true},
		{"still nothing", Nothing, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Case.Change();
		const int32 Drawn = FRendererModule::GetWindowFramesDrawn();
		const int32 Kept = FRendererModule::GetWindowFramesKept();
		ASSERT_TRUE(Renderer->RenderToWindow(Family));
		EXPECT_EQ(FRendererModule::GetWindowFramesDrawn() - Drawn, Case.bDrawn ? 1 : 0);
		EXPECT_EQ(FRendererModule::GetWindowFramesKept() - Kept, Case.bDrawn ? 0 : 1);
	}

	// An extension that only reads what frames are drawn with leaves unchanged frames kept; one that
	// may change the drawing has every frame drawn while it is there.
	{
		const auto Watcher = FSceneViewExtensions::NewExtension<WindowTestExtensions::FWatcher>(false);
		int32 Drawn = FRendererModule::GetWindowFramesDrawn();
		ASSERT_TRUE(Renderer->RenderToWindow(Family));
		ASSERT_TRUE(Renderer->RenderToWindow(Family));
		EXPECT_EQ(FRendererModule::GetWindowFramesDrawn() - Drawn, 0) << "a watching extension keeps frames";
		const auto Painter = FSceneViewExtensions::NewExtension<WindowTestExtensions::FWatcher>(true);
		Drawn = FRendererModule::GetWindowFramesDrawn();
		ASSERT_TRUE(Renderer->RenderToWindow(Family));
		ASSERT_TRUE(Renderer->RenderToWindow(Family));
		EXPECT_EQ(FRendererModule::GetWindowFramesDrawn() - Drawn, 2) << "an extension that may change the drawing";
		EXPECT_EQ(Watcher->Begun, 2) << "a drawn frame runs every extension";
	}
	// Once they are gone, the next frame is drawn and is then kept.
	ASSERT_TRUE(Renderer->RenderToWindow(Family));

	// A kept frame at a later time marks what it shows as rendered then.
	TestWorld.TickFrames(30);
	UStaticMeshComponent* Cube = Scene.Cube->GetStaticMeshComponent();
	EXPECT_LT(Cube->GetLastRenderTime(), World->GetTimeSeconds());
	const int32 Kept = FRendererModule::GetWindowFramesKept();
	ASSERT_TRUE(Renderer->RenderToWindow(Family));
	EXPECT_EQ(FRendererModule::GetWindowFramesKept() - Kept, 1);
	EXPECT_FLOAT_EQ(Cube->GetLastRenderTime(), float(World->GetTimeSeconds()));

	// A caller that reads the picture gets one drawn, and it shows the frame.
	FRenderedImage Shown;
	const int32 Drawn = FRendererModule::GetWindowFramesDrawn();
	ASSERT_TRUE(Renderer->RenderToWindow(Family, &Shown));
	EXPECT_EQ(FRendererModule::GetWindowFramesDrawn() - Drawn, 1);
	EXPECT_GT(Fraction(Shown, 0.45f, 0.45f, 0.55f, 0.6f, [](const FLinearColor& C) { return C.G > 2.f * C.R && C.G > 2.f * C.B; }), 0.9f) << "the green cube";
}

TEST_F(WindowTest, KeysAndMouseReachThePlayerInput)
{
	TUniquePtr<FTestWorld> TestWorld = MakePlayableWorld();
	UWorld* World = TestWorld->GetWorld();
	BuildCubeScene(World);
	APlayerController* PC = AddViewportPlayer(*TestWorld, CubeSceneView(Size), 70.f);
	ASSERT_NE(PC, nullptr);
	UGameViewportClient* Viewport = TestWorld->GetEngine()->GameViewport;
	Viewport->SetViewportSize(FVector2D(Size.X, Size.Y));

	// Enhanced input: E drives an action through a mapping context.
	ULocalPlayer* Player = PC->GetLocalPlayer();
	ASSERT_NE(Player, nullptr);
	UEnhancedInputLocalPlayerSubsystem* Subsystem = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
	ASSERT_NE(Subsystem, nullptr);
	UInputAction* Use = NewObject<UInputAction>();
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Use, EKeys::E);
	Subsystem->AddMappingContext(Context, 0);
	TestWorld->Tick();

	PushKey(SDL_SCANCODE_W, true);
	PushKey(SDL_SCANCODE_E, true);
	TestWorld->Tick();
	PC->ProcessPlayerInput(1.f / 60.f, false);
	EXPECT_TRUE(PC->IsInputKeyDown(EKeys::W));
	ASSERT_NE(Subsystem->GetPlayerInput(), nullptr);
	EXPECT_TRUE(Subsystem->GetPlayerInput()->GetActionValue(Use).Get<bool>());
	PushKey(SDL_SCANCODE_W, false);
	TestWorld->Tick();
	EXPECT_FALSE(PC->IsInputKeyDown(EKeys::W));

	// The mouse: its place in the viewport and its buttons.
	SDL_Event Motion{};
	Motion.type = SDL_MOUSEMOTION;
	Motion.motion.x = 100;
	Motion.motion.y = 50;
	Motion.motion.xrel = 5;
	SDL_PushEvent(&Motion);
	SDL_Event Button{};
	Button.type = SDL_MOUSEBUTTONDOWN;
	Button.button.button = SDL_BUTTON_LEFT;
	Button.button.state = SDL_PRESSED;
	Button.button.x = 100;
	Button.button.y = 50;
	SDL_PushEvent(&Button);
	TestWorld->Tick();
	FVector2D Mouse;
	ASSERT_TRUE(Viewport->GetMousePosition(Mouse));
	EXPECT_EQ(Mouse, FVector2D(100, 50));
	EXPECT_TRUE(PC->IsInputKeyDown(EKeys::LeftMouseButton));

	// The desktop minimising and restoring the window shows in the viewport's window.
	Viewport->AddViewportWidgetContent(SNew(SOverlay));
	const TSharedPtr<SWindow> ViewportWindow = Viewport->GetWindow();
	ASSERT_TRUE(ViewportWindow.IsValid());
	for (const bool bMinimized : {true, false})
	{
		SDL_Event State{};
		State.type = SDL_WINDOWEVENT;
		State.window.event = bMinimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
		SDL_PushEvent(&State);
		TestWorld->Tick();
		EXPECT_EQ(ViewportWindow->IsWindowMinimized(), bMinimized);
	}

	// Closing the window asks the game first, then the engine to exit.
	ResetEngineExitRequest();
	Viewport->OnWindowCloseRequested().BindLambda([]() { return false; });
	SDL_Event Quit{};
	Quit.type = SDL_QUIT;
	SDL_PushEvent(&Quit);
	TestWorld->Tick();
	EXPECT_FALSE(IsEngineExitRequested()) << "the game kept its window";
	Viewport->OnWindowCloseRequested().Unbind();
	SDL_PushEvent(&Quit);
	TestWorld->Tick();
	EXPECT_TRUE(IsEngineExitRequested());
	Viewport->RemoveAllViewportWidgets();
}

TEST_F(WindowTest, KeysQueuedWhileAnotherProgramsWindowWasUpAreDropped)
{
	TUniquePtr<FTestWorld> TestWorld = MakePlayableWorld();
	UWorld* World = TestWorld->GetWorld();
	BuildCubeScene(World);
	APlayerController* PC = AddViewportPlayer(*TestWorld, CubeSceneView(Size), 70.f);
	ASSERT_NE(PC, nullptr);
	TestWorld->GetEngine()->GameViewport->SetViewportSize(FVector2D(Size.X, Size.Y));
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	// A key typed for a file dialog while the game waited on it: dropped with the queue.
	PushKey(SDL_SCANCODE_W, true);
	FSlateApplication::Get().DiscardPendingInput();
	TestWorld->Tick();
	PC->ProcessPlayerInput(1.f / 60.f, false);
	EXPECT_FALSE(PC->IsInputKeyDown(EKeys::W)) << "a key pressed for the other program";
	// Keys after that reach the game again.
	PushKey(SDL_SCANCODE_W, true);
	TestWorld->Tick();
	PC->ProcessPlayerInput(1.f / 60.f, false);
	EXPECT_TRUE(PC->IsInputKeyDown(EKeys::W));
	PushKey(SDL_SCANCODE_W, false);
	TestWorld->Tick();
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}
}

TEST_F(WindowTest, FullscreenCommandSwitchesTheWindowAndBack)
{
	TUniquePtr<FTestWorld> TestWorld = MakePlayableWorld();
	UWorld* World = TestWorld->GetWorld();
	BuildCubeScene(World);
	APlayerController* PC = AddViewportPlayer(*TestWorld, CubeSceneView(Size), 70.f);
	ASSERT_NE(PC, nullptr);
	SDL_Window* Window = SDL_GL_GetCurrentWindow();
	ASSERT_NE(Window, nullptr);
	const auto FullscreenFlags = [Window]() { return SDL_GetWindowFlags(Window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP); };
	FWindowMode::Set(EWindowMode::Windowed);
	TestWorld->Tick();
	ASSERT_EQ(FullscreenFlags(), 0u);

	PC->ConsoleCommand(TEXT("FULLSCREEN"));
	EXPECT_EQ(FWindowMode::Get(), EWindowMode::WindowedFullscreen);
	TestWorld->Tick();
	EXPECT_EQ(FullscreenFlags(), Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP)) << "full screen at the desktop's size";

	PC->ConsoleCommand(TEXT("fullscreen"));
	EXPECT_EQ(FWindowMode::Get(), EWindowMode::Windowed);
	TestWorld->Tick();
	EXPECT_EQ(FullscreenFlags(), 0u) << "back to a window";
}

// The desktop minimising the window takes the application off the screen, and restoring or
// maximising it brings it back; the events are taken as the engine loop takes them while off the
// screen (the renderer's event pump alone, no frame). An off-screen state a script set stays, and
// the window's end ends the off-screen state its minimising set.
TEST_F(WindowTest, MinimisingTakesTheApplicationOffTheScreenUntilTheWindowIsShownAgain)
{
	ISceneRenderer* Renderer = GetSceneRenderer();
	ASSERT_NE(Renderer, nullptr);
	int32 Left = 0;
	int32 Back = 0;
	const FDelegateHandle LeftHandle = FCoreDelegates::ApplicationWillEnterBackgroundDelegate.AddLambda([&Left] { ++Left; });
	const FDelegateHandle BackHandle = FCoreDelegates::ApplicationHasEnteredForegroundDelegate.AddLambda([&Back] { ++Back; });
	struct FCase
	{
		const char* Name;
		bool bScriptOffScreen;
		std::vector<Uint8> Events;
		// Off the screen after each event.
		std::vector<bool> OffAfter;
		int32 Left;
		int32 Back;
	};
	const FCase Cases[] = {
		{"minimised, restored", false, {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, {true, false}, 1, 1},
		{"minimised, maximised", false, {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED}, {true, false}, 1, 1},
		{"minimised twice", false, {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, {true, true, false}, 1, 1},
		{"a restore without a minimise", false, {SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_RESTORED}, {false, false}, 0, 0},
		{"off the screen by a script", true, {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, {true, true}, 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FApp::SetOffScreen(Case.bScriptOffScreen);
		Left = 0;
		Back = 0;
		for (size_t Index = 0; Index < Case.Events.size(); ++Index)
		{
			SDL_Event State{};
			State.type = SDL_WINDOWEVENT;
			State.window.event = Case.Events[Index];
			SDL_PushEvent(&State);
			Renderer->PumpEvents();
			EXPECT_EQ(FApp::IsOffScreen(), Case.OffAfter[Index]) << "after event " << Index;
		}
		EXPECT_EQ(Left, Case.Left);
		EXPECT_EQ(Back, Case.Back);
	}

	// A window closed while minimised can send no restore: the application comes back with its end.
	FApp::SetOffScreen(false);
	SDL_Event Minimised{};
	Minimised.type = SDL_WINDOWEVENT;
	Minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
	SDL_PushEvent(&Minimised);
	Renderer->PumpEvents();
	ASSERT_TRUE(FApp::IsOffScreen());
	FRendererModule::Stop();
	EXPECT_FALSE(FApp::IsOffScreen());
	FApp::SetOffScreen(false);
	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Remove(LeftHandle);
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Remove(BackHandle);
}

// The viewport's window is given the window on the desktop as its platform window: its place and
// size, moves made where they are asked (after a restore asked with them), the size a maximised
// window goes back to, the cursor on the desktop, and whether the desktop frames it (not while it is
// shown full screen).
TEST_F(WindowTest, TheViewportsWindowMovesThePlatformWindowAndTellsItsPlaceBorderAndCursor)
{
	TUniquePtr<FTestWorld> TestWorld = MakePlayableWorld();
	UWorld* World = TestWorld->GetWorld();
	BuildCubeScene(World);
	APlayerController* PC = AddViewportPlayer(*TestWorld, CubeSceneView(Size), 70.f);
	ASSERT_NE(PC, nullptr);
	UGameViewportClient* Viewport = TestWorld->GetEngine()->GameViewport;
	Viewport->AddViewportWidgetContent(SNew(SOverlay));
	const TSharedPtr<SWindow> ViewportWindow = Viewport->GetWindow();
	ASSERT_TRUE(ViewportWindow.IsValid());
	FWindowMode::Set(EWindowMode::Windowed);
	TestWorld->Tick();
	const TSharedPtr<FGenericWindow> Native = ViewportWindow->GetNativeWindow();
	ASSERT_TRUE(Native.IsValid());
	SDL_Window* Window = SDL_GL_GetCurrentWindow();
	ASSERT_NE(Window, nullptr);
	int X = 0;
	int Y = 0;
	SDL_GetWindowPosition(Window, &X, &Y);
	EXPECT_EQ(Native->GetPosition(), FIntPoint(X, Y));
	EXPECT_EQ(Native->GetSize(), Size);
	EXPECT_EQ(Native->GetRestoredSize(), Size);
	EXPECT_TRUE(Native->HasOSWindowBorder());
	EXPECT_TRUE(ViewportWindow->HasOSWindowBorder());

	// A move lands with the next frame; the window's widgets keep their own space.
	Native->MoveWindowTo(40, 30);
	TestWorld->Tick();
	SDL_GetWindowPosition(Window, &X, &Y);
	EXPECT_EQ(FIntPoint(X, Y), FIntPoint(40, 30));
	EXPECT_EQ(Native->GetPosition(), FIntPoint(40, 30));
	EXPECT_EQ(ViewportWindow->GetPositionInScreen(), FVector2D(0.0, 0.0));

	// The cursor on the desktop, wherever the window is.
	SDL_WarpMouseGlobal(500, 410);
	EXPECT_EQ(Native->GetCursorPosition(), FIntPoint(500, 410));

	// Maximised (as the desktop reports it), the window goes back to the size it had before.
	SDL_Event Maximised{};
	Maximised.type = SDL_WINDOWEVENT;
	Maximised.window.event = SDL_WINDOWEVENT_MAXIMIZED;
	SDL_PushEvent(&Maximised);
	TestWorld->Tick();
	ASSERT_TRUE(ViewportWindow->IsWindowMaximized());
	SDL_SetWindowSize(Window, 600, 500);
	TestWorld->Tick();
	EXPECT_EQ(Native->GetRestoredSize(), Size);
	// Restored and moved in one step: both are made, the restore first.
	ViewportWindow->Restore();
	Native->MoveWindowTo(70, 60);
	TestWorld->Tick();
	SDL_GetWindowPosition(Window, &X, &Y);
	EXPECT_EQ(FIntPoint(X, Y), FIntPoint(70, 60));
	EXPECT_FALSE(ViewportWindow->IsWindowMaximized());
	EXPECT_EQ(Native->GetRestoredSize(), FIntPoint(600, 500));

	// Full screen, the desktop draws no title bar.
	FWindowMode::Set(EWindowMode::WindowedFullscreen);
	TestWorld->Tick();
	EXPECT_FALSE(Native->HasOSWindowBorder());
	EXPECT_FALSE(ViewportWindow->HasOSWindowBorder());
	FWindowMode::Set(EWindowMode::Windowed);
	TestWorld->Tick();
	EXPECT_TRUE(Native->HasOSWindowBorder());

	// The renderer's end ends the platform window.
	FRendererModule::Stop();
	EXPECT_FALSE(ViewportWindow->GetNativeWindow().IsValid());
	EXPECT_TRUE(ViewportWindow->HasOSWindowBorder());
	Viewport->RemoveAllViewportWidgets();
}

// -borderless starts the window without the desktop's border and title bar.
TEST(WindowStart, ABorderlessStartMakesAWindowWithoutTheDesktopsFrame)
{
	EXPECT_TRUE(FRendererModule::ChooseOptions(TEXT("-borderless -ResX=320")).bBorderless);
	EXPECT_FALSE(FRendererModule::ChooseOptions(TEXT("-ResX=320")).bBorderless);
	if (!FRendererModule::CanOpenHeadlessDevice())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	FVirtualDisplay Display;
	FString Error;
	ASSERT_TRUE(Display.Start(Error)) << TCHAR_TO_UTF8(*Error);
	FRendererStartOptions Options;
	Options.Mode = ERendererMode::Window;
	Options.WindowSize = FIntPoint(320, 240);
	Options.bBorderless = true;
	ASSERT_TRUE(FRendererModule::Start(Options) && FRendererModule::GetRunningMode() == ERendererMode::Window);
	{
		TUniquePtr<FTestWorld> TestWorld = MakePlayableWorld();
		ASSERT_NE(AddViewportPlayer(*TestWorld, CubeSceneView(Options.WindowSize), 70.f), nullptr);
		UGameViewportClient* Viewport = TestWorld->GetEngine()->GameViewport;
		Viewport->AddViewportWidgetContent(SNew(SOverlay));
		TestWorld->Tick();
		SDL_Window* Window = SDL_GL_GetCurrentWindow();
		ASSERT_NE(Window, nullptr);
		EXPECT_NE(SDL_GetWindowFlags(Window) & SDL_WINDOW_BORDERLESS, 0u);
		ASSERT_TRUE(Viewport->GetWindow().IsValid());
		EXPECT_FALSE(Viewport->GetWindow()->HasOSWindowBorder());
		Viewport->RemoveAllViewportWidgets();
	}
	FRendererModule::Stop();
	Display.Stop();
}
