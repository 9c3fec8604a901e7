// The game viewport's widgets on screen: drawn over the view where their geometry says, in headless
// screenshots that ask for UI (not in those that do not) and in high-resolution screenshots at the
// picture's size, and screen-space widget components where their place projects; in a window on a
// virtual display, at UI scales 1 and 1.5, where clicks, typing, keys, the wheel and desktop drops
// pushed into the SDL window reach them.
#include "Components/WidgetComponent.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/UserInterfaceSettings.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "Input/DragAndDrop.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Paths.h"
#include "RendererModule.h"
#include "RendererTestScene.h"
#include "Styling/SlateBrush.h"
#include "UnrealClient.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "Tests/VirtualDisplay.h"
#include "Widgets/Input/SButton.h"
#include "Widgets/Input/SEditableTextBox.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SConstraintCanvas.h"
#include "Widgets/Layout/SScrollBox.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWindow.h"
#include "Widgets/Text/STextBlock.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <filesystem>

using namespace RendererTest;
using VornicTests::FVirtualDisplay;

namespace
{
	const FIntPoint ScreenSize(320, 240);

	bool IsGreen(const FLinearColor& C) { return C.G > 0.8f && C.R < 0.2f && C.B < 0.2f; }

	// Takes every drag of files and keeps the paths it was dropped with.
	class SFileTarget : public SBorder
	{
	public:
		FReply OnDragOver(const FGeometry&, const FDragDropEvent& Event) override
		{
			return Event.GetOperationAs<FExternalDragOperation>() ? FReply::Handled() : FReply::Unhandled();
		}
		FReply OnDrop(const FGeometry&, const FDragDropEvent& Event) override
		{
			const TSharedPtr<FExternalDragOperation> Op = Event.GetOperationAs<FExternalDragOperation>();
			if (!Op || !Op->HasFiles())
			{
				return FReply::Unhandled();
			}
			Dropped.Append(Op->GetFiles());
			return FReply::Handled();
		}
		TArray<FString> Dropped;
	};

	// The cube scene with a player's view, a game viewport of 320 x 240 driven as the engine loop
	// drives it, and over the view a green button, a text field, a list and a drop target, placed on a
	// canvas in layout units (pixels at UI scale 1).
	class FViewportWidgetsTest : public testing::Test
	{
	protected:
		bool SetUpScene()
		{
			FSlateApplication::Create();
			TestWorld = MakePlayableWorld();
			World = TestWorld->GetWorld();
			BuildCubeScene(World);
			if (AddViewportPlayer(*TestWorld, CubeSceneView(ScreenSize), 70.f) == nullptr)
			{
				return false;
			}
			UGameEngine* Engine = TestWorld->GetEngine();
			Engine->bTickSlateApplication = true;
			Viewport = Engine->GameViewport;
			Viewport->SetViewportSize(FVector2D(ScreenSize.X, ScreenSize.Y));
			static const FSlateColorBrush Green(FLinearColor(0.f, 1.f, 0.f, 1.f));
			TSharedPtr<SScrollBox> List;
			Viewport->AddViewportWidgetContent(SNew(SConstraintCanvas).Visibility(EVisibility::SelfHitTestInvisible)
				+ SConstraintCanvas::Slot().Anchors(FAnchors(0.f)).Alignment(FVector2D(0, 0)).Offset(FMargin(20, 20, 60, 30))
					[SAssignNew(Button, SButton).OnClicked_Lambda([this]() { ++Clicks; return FReply::Handled(); })[SAssignNew(Face, SBorder).BorderImage(&Green)]]
				+ SConstraintCanvas::Slot().Anchors(FAnchors(0.f)).Alignment(FVector2D(0, 0)).Offset(FMargin(20, 70, 100, 24))
					[SAssignNew(Field, SEditableTextBox)]
				+ SConstraintCanvas::Slot().Anchors(FAnchors(0.f)).Alignment(FVector2D(0, 0)).Offset(FMargin(130, 20, 60, 40))
					[SAssignNew(List, SScrollBox)]
				+ SConstraintCanvas::Slot().Anchors(FAnchors(0.f)).Alignment(FVector2D(0, 0)).Offset(FMargin(130, 80, 60, 30))
					[SAssignNew(Target, SFileTarget)]);
			for (int32 i = 0; i < 30; ++i)
			{
				List->AddSlot()[SNew(STextBlock).Text(FText::FromString(FString::Printf(TEXT("Row %d"), i)))];
			}
			Scroll = List;
			TestWorld->Tick();
			return true;
		}
		void TearDown() override
		{
			FScreenshotRequest::Reset();
			GetMutableDefault<UUserInterfaceSettings>()->ApplicationScale = 1.f;
			Button.Reset();
			Face.Reset();
			Field.Reset();
			Scroll.Reset();
			Target.Reset();
			TestWorld.Reset();
			FSlateApplication::Shutdown();
		}

		static FSlateRect RectOf(const TSharedPtr<SWidget>& W) { return W->GetPaintSpaceGeometry().GetRenderBoundingRect(); }
		// A picture's pixels inside a rectangle of screen pixels (shrunk by a pixel against filtering).
		static float FractionIn(const FRenderedImage& Image, const FSlateRect& R, TFunctionRef<bool(const FLinearColor&)> Test)
		{
			return Fraction(Image, float((R.Left + 1) / Image.Size.X), float((R.Top + 1) / Image.Size.Y), float((R.Right - 1) / Image.Size.X),
				float((R.Bottom - 1) / Image.Size.Y), Test);
		}
		FRenderedImage Screenshot(bool bShowUI)
		{
			const FString Path = FPaths::Combine(FString(UTF8_TO_TCHAR(std::filesystem::temp_directory_path().string().c_str())),
				FString::Printf(TEXT("vornic-ui-shot-%d.png"), int32(getpid())));
			FScreenshotRequest::RequestScreenshot(Path, bShowUI, false);
			TestWorld->Tick();
			const FRenderedImage Image = ReadPng(Path);
			IFileManager::Get().Delete(*Path);
			return Image;
		}

		TUniquePtr<FTestWorld> TestWorld;
		UWorld* World = nullptr;
		UGameViewportClient* Viewport = nullptr;
		TSharedPtr<SButton> Button;
		// The green face inside the button.
		TSharedPtr<SBorder> Face;
		TSharedPtr<SEditableTextBox> Field;
		TSharedPtr<SScrollBox> Scroll;
		TSharedPtr<SFileTarget> Target;
		int32 Clicks = 0;
	};

	class FHeadlessViewportWidgetsTest : public FViewportWidgetsTest
	{
	protected:
		void SetUp() override
		{
			if (!EnsureHeadlessRenderer())
			{
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			ASSERT_TRUE(SetUpScene());
		}
	};

	class FWindowViewportWidgetsTest : public FViewportWidgetsTest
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
			FRendererStartOptions Options;
			Options.Mode = ERendererMode::Window;
			Options.WindowSize = ScreenSize;
			ASSERT_TRUE(FRendererModule::Start(Options) && FRendererModule::GetRunningMode() == ERendererMode::Window);
			ASSERT_TRUE(SetUpScene());
		}
		void TearDown() override
		{
			FViewportWidgetsTest::TearDown();
			FRendererModule::Stop();
			Display.Stop();
		}
		static void PushMouse(Uint32 Type, FVector2D At)
		{
			SDL_Event Event{};
			Event.type = Type;
			if (Type == SDL_MOUSEMOTION)
			{
				Event.motion.x = Sint32(At.X);
				Event.motion.y = Sint32(At.Y);
			}
			else
			{
				Event.button.button = SDL_BUTTON_LEFT;
				Event.button.state = Type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
				Event.button.clicks = 1;
				Event.button.x = Sint32(At.X);
				Event.button.y = Sint32(At.Y);
			}
			SDL_PushEvent(&Event);
		}
		void ClickAt(FVector2D At)
		{
			PushMouse(SDL_MOUSEMOTION, At);
			PushMouse(SDL_MOUSEBUTTONDOWN, At);
			PushMouse(SDL_MOUSEBUTTONUP, At);
			TestWorld->Tick();
		}

		FVirtualDisplay Display;
	};
}

TEST_F(FHeadlessViewportWidgetsTest, ScreenshotsShowTheWidgetsOnlyWhenTheyAskForUI)
{
	EXPECT_NEAR(RectOf(Button).Left, 20.0, 0.01);
	EXPECT_NEAR(RectOf(Button).GetSize().X, 60.0, 0.01);
	const FSlateRect Green = RectOf(Face);

	const FRenderedImage WithUI = Screenshot(true);
	ASSERT_EQ(WithUI.Size, ScreenSize);
	EXPECT_GT(FractionIn(WithUI, Green, IsGreen), 0.9f);
	EXPECT_LT(Fraction(WithUI, 0.45f, 0.55f, 0.55f, 0.6f, IsGreen), 0.01f) << "the view shows around the widgets";
	const FRenderedImage WithoutUI = Screenshot(false);
	ASSERT_EQ(WithoutUI.Size, ScreenSize);
	EXPECT_LT(FractionIn(WithoutUI, Green, IsGreen), 0.01f);
	EXPECT_GT(Fraction(WithoutUI, 0.45f, 0.45f, 0.55f, 0.6f, IsRed), 0.9f) << "the cube is there either way";

	// A high-resolution screenshot lays the widgets out at its own size, at the screen's scale.
	const FString Path = FPaths::Combine(FString(UTF8_TO_TCHAR(std::filesystem::temp_directory_path().string().c_str())),
		FString::Printf(TEXT("vornic-ui-high-%d.png"), int32(getpid())));
	ASSERT_TRUE(TestWorld->GetEngine()->Exec(World, *FString::Printf(TEXT("HighResShot 2 filename=%s"), *Path), *GLog));
	TestWorld->Tick();
	const FRenderedImage High = ReadPng(Path);
	IFileManager::Get().Delete(*Path);
	ASSERT_EQ(High.Size, FIntPoint(640, 480));
	const FSlateRect Doubled(Green.Left * 2, Green.Top * 2, Green.Right * 2, Green.Bottom * 2);
	EXPECT_GT(FractionIn(High, Doubled, IsGreen), 0.9f);
	// The screen's layout is back afterwards: clicks land where the screen shows the button.
	EXPECT_EQ(RectOf(Face), Green);

	// At a UI scale of 1.5 the picture follows the geometry.
	GetMutableDefault<UUserInterfaceSettings>()->ApplicationScale = 1.5f;
	TestWorld->Tick();
	EXPECT_NEAR(RectOf(Button).GetSize().X, 90.0, 0.01);
	EXPECT_GT(FractionIn(Screenshot(true), RectOf(Face), IsGreen), 0.9f);
}

TEST_F(FWindowViewportWidgetsTest, TheWindowShowsTheWidgetsAndItsInputReachesThem)
{
	int32 Expected = 0;
	for (const float Scale : {1.f, 1.5f})
	{
		SCOPED_TRACE(testing::Message() << "UI scale " << Scale);
		GetMutableDefault<UUserInterfaceSettings>()->ApplicationScale = Scale;
		TestWorld->Tick();
		const FSlateRect Green = RectOf(Button);
		EXPECT_NEAR(Green.GetSize().X, 60.0 * Scale, 0.01);
		const FRenderedImage Shown = Screenshot(true);
		ASSERT_EQ(Shown.Size, ScreenSize);
		EXPECT_GT(FractionIn(Shown, RectOf(Face), IsGreen), 0.9f) << "the window shows the button where its geometry is";
		ClickAt(Green.GetCenter());
		EXPECT_EQ(Clicks, ++Expected);
		ClickAt(FVector2D(Green.Right + 2, Green.Bottom + 2));
		EXPECT_EQ(Clicks, Expected) << "a click beside it";
	}
	GetMutableDefault<UUserInterfaceSettings>()->ApplicationScale = 1.f;
	TestWorld->Tick();

	// Typing: the click focuses the field, text and keys reach it and not the player.
	ClickAt(RectOf(Field).GetCenter());
	SDL_Event Text{};
	Text.type = SDL_TEXTINPUT;
	SDL_strlcpy(Text.text.text, "h\xC3\xA9llo", sizeof(Text.text.text));
	SDL_PushEvent(&Text);
	SDL_Event Key{};
	Key.type = SDL_KEYDOWN;
	Key.key.state = SDL_PRESSED;
	Key.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
	Key.key.keysym.sym = SDLK_BACKSPACE;
	SDL_PushEvent(&Key);
	Key.type = SDL_KEYUP;
	Key.key.state = SDL_RELEASED;
	SDL_PushEvent(&Key);
	// A letter's key while the field types is the field's: the player does not see it.
	Key.type = SDL_KEYDOWN;
	Key.key.state = SDL_PRESSED;
	Key.key.keysym.scancode = SDL_SCANCODE_W;
	Key.key.keysym.sym = SDLK_w;
	SDL_PushEvent(&Key);
	TestWorld->Tick();
	EXPECT_EQ(Field->GetText().ToString(), FString(TEXT("h\u00e9ll")));
	APlayerController* Player = TestWorld->GetGameInstance()->GetFirstLocalPlayerController(World);
	ASSERT_NE(Player, nullptr);
	Player->ProcessPlayerInput(1.f / 60.f, false);
	EXPECT_FALSE(Player->IsInputKeyDown(EKeys::W));
	Key.type = SDL_KEYUP;
	Key.key.state = SDL_RELEASED;
	SDL_PushEvent(&Key);

	// The wheel over the list scrolls it.
	const FVector2D OnList = RectOf(Scroll).GetCenter();
	PushMouse(SDL_MOUSEMOTION, OnList);
	SDL_Event Wheel{};
	Wheel.type = SDL_MOUSEWHEEL;
	Wheel.wheel.y = -2;
	SDL_PushEvent(&Wheel);
	TestWorld->Tick();
	EXPECT_GT(Scroll->GetScrollOffset(), 0.f);

	// Files dropped from the desktop over the target arrive in order.
	PushMouse(SDL_MOUSEMOTION, RectOf(Target).GetCenter());
	SDL_Event Drop{};
	Drop.type = SDL_DROPBEGIN;
	SDL_PushEvent(&Drop);
	for (const char* Path : {"/tmp/one.vrpackage", "/tmp/two.txt"})
	{
		SDL_Event File{};
		File.type = SDL_DROPFILE;
		File.drop.file = SDL_strdup(Path);
		SDL_PushEvent(&File);
	}
	Drop.type = SDL_DROPCOMPLETE;
	SDL_PushEvent(&Drop);
	TestWorld->Tick();
	EXPECT_EQ(Target->Dropped, TArray<FString>({TEXT("/tmp/one.vrpackage"), TEXT("/tmp/two.txt")}));
	EXPECT_FALSE(FSlateApplication::Get().IsDragDropping());
}

TEST_F(FHeadlessViewportWidgetsTest, AScreenSpaceWidgetComponentFollowsItsProjectedPlace)
{
	// Alone over the view.
	Viewport->RemoveAllViewportWidgets();
	static const FSlateColorBrush Blue(FLinearColor(0.f, 0.f, 1.f, 1.f));
	TSharedPtr<SBorder> Marker;
	AActor* Holder = World->SpawnActor<AActor>(FVector(0, 0, 150), FRotator::ZeroRotator);
	UWidgetComponent* Component = NewObject<UWidgetComponent>(Holder);
	Holder->SetRootComponent(Component);
	Component->SetWidgetSpace(EWidgetSpace::Screen);
	Component->SetDrawSize(FVector2D(40, 30));
	Component->SetSlateWidget(SAssignNew(Marker, SBorder).BorderImage(&Blue));
	Component->RegisterComponent();
	Holder->SetActorLocation(FVector(0, 0, 150));
	TestWorld->Tick();
	TestWorld->Tick();

	APlayerController* Player = TestWorld->GetGameInstance()->GetFirstLocalPlayerController(World);
	ASSERT_NE(Player, nullptr);
	FVector2D Expected;
	ASSERT_TRUE(Player->ProjectWorldLocationToScreen(FVector(0, 0, 150), Expected, true));
	const FSlateRect Shown = RectOf(Marker);
	EXPECT_NEAR(Shown.GetCenter().X, Expected.X, 0.6);
	EXPECT_NEAR(Shown.GetCenter().Y, Expected.Y, 0.6);
	EXPECT_NEAR(Shown.GetSize().X, 40.0, 0.01);
	const FRenderedImage Picture = Screenshot(true);
	// Its edges fall between pixels: the part well inside them is blue.
	const FSlateRect Inside(Shown.Left + 2.0, Shown.Top + 2.0, Shown.Right - 2.0, Shown.Bottom - 2.0);
	EXPECT_GT(FractionIn(Picture, Inside, [](const FLinearColor& C) { return C.B > 0.8f && C.R < 0.2f && C.G < 0.2f; }), 0.95f);

	// Behind the view it is not shown; a world-space component again draws nothing over the view.
	Holder->SetActorLocation(CubeSceneView(ScreenSize).ViewLocation - FVector(500, 0, 0));
	TestWorld->Tick();
	const uint64 Frame = Viewport->GetWindow()->GetLastPaintFrame();
	EXPECT_FALSE(Marker->WasPaintedRecently(Frame));
	Holder->SetActorLocation(FVector(0, 0, 150));
	Component->SetWidgetSpace(EWidgetSpace::World);
	TestWorld->Tick();
	EXPECT_NE(Marker->FindParentWindow(), Viewport->GetWindow()) << "in the component's own window again";
}
