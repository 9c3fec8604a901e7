// Keyboard focus for text fields of in-world pages: following the field, the pending release after
// a mouse focus change, the deferred release after other focus changes, and VR.
#include "Characters/VornicController.h"
#include "Components/WidgetComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/IInputProcessor.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "GUI/SceneUI/VornicWebBrowserWidget.h"
#include "GameFramework/Actor.h"
#include "System/VornicIOSKeyboardBar.h"
#include "System/VornicViveFieldKeyboard.h"
#include "System/VornicWorldFieldFocus.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/SViewport.h"
#include "Widgets/SWidget.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
	// Makes a bare widget known by its tag. The parent link decides whether a widget counts as
	// inside a page: TextBox has Page as its parent and belongs to the field, while Other has no
	// parent and lies outside it.
	TSharedPtr<SWidget> MakeWidget(const TCHAR* Tag, const TSharedPtr<SWidget>& Parent = nullptr)
	{
		TSharedPtr<SWidget> Widget = MakeShared<SWidget>();
		Widget->Tag = Tag;
		if (Parent)
		{
			Widget->AssignParentWidget(Parent);
		}
		return Widget;
	}

	// A Slate application with the game viewport and one in-world pointer (a virtual user), a game
	// instance whose world has the viewer's controller, and a panel actor whose widget component
	// shows a page with a text box inside.
	class FWorldFieldFocusTest : public ::testing::Test
	{
	protected:
		// Slate has to be there before the world, because the subsystem comes up with the game
		// instance and ignores everything when there is no application.
		void SetUp() override
		{
			FSlateApplication& App = FSlateApplication::Create();
			Viewport = MakeShared<SViewport>();
			App.RegisterGameViewport(Viewport.ToSharedRef());
			Pointer = App.RegisterVirtualUser();
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			Test = std::make_unique<FTestWorld>(Options);
			// Without this controller in the world the subsystem refuses every edit, so the tests
			// that expect one depend on it.
			Controller = GetWorld()->SpawnActor<AVornicController>(FVector::ZeroVector, FRotator::ZeroRotator);
			Focus = Test->GetGameInstance()->GetSubsystem<UVornicWorldFieldFocus>();

			Page = MakeWidget(TEXT("Page"));
			TextBox = MakeWidget(TEXT("TextBox"), Page);
			Other = MakeWidget(TEXT("Other"));
			Panel = GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
			UWidgetComponent* Component = NewObject<UWidgetComponent>(Panel);
			Panel->SetRootComponent(Component);
			Component->RegisterComponent();
			// Showing Page through this component is what ties the panel to the field: a press on
			// the panel can then be recognised as a press on the page being edited.
			Component->SetSlateWidget(Page);
			// The keyboard starts in the game viewport, which is also where it is expected to
			// return when an edit ends.
			App.SetUserFocus(0, Viewport, EFocusCause::SetDirectly);
		}

		void TearDown() override
		{
			// The world goes first, so that the subsystem shuts down while the application it is
			// registered with still exists.
			Test.reset();
			FSlateApplication::Shutdown();
		}

		UWorld* GetWorld() const { return Test->GetWorld(); }
		FSlateApplication& App() const { return FSlateApplication::Get(); }
		// User 0 is the one with the hardware keyboard; the in-world pointer has its own focus
		// under its own user index.
		TSharedPtr<SWidget> KeyboardFocus() const { return App().GetUserFocusedWidget(0); }
		// The subsystem only listens for the release, so the event must come back unhandled and
		// stay available to others.
		void MouseUp() { EXPECT_FALSE(App().ProcessMouseButtonUpEvent(FPointerEvent(0, FVector2D(5.0, 5.0), EKeys::LeftMouseButton))); }

		std::unique_ptr<FTestWorld> Test;
		AVornicController* Controller = nullptr;
		UVornicWorldFieldFocus* Focus = nullptr;
		TSharedPtr<SViewport> Viewport;
		int32 Pointer = 0;
		TSharedPtr<SWidget> Page;
		TSharedPtr<SWidget> TextBox;
		TSharedPtr<SWidget> Other;
		AActor* Panel = nullptr;
	};
}

TEST_F(FWorldFieldFocusTest, KeyboardMovesIntoThePageOrThePointersInnerWidget)
{
	ASSERT_NE(Focus, nullptr);
	ASSERT_TRUE(Focus->HardwareKeyboardDrivesScene());
	// The pointer has no focus yet, so there is no inner widget to prefer and the keyboard goes to
	// the page itself.
	Focus->BeginPageEdit(Page);
	EXPECT_EQ(Focus->GetEditedField(), Page);
	EXPECT_EQ(KeyboardFocus(), Page);

	// The pointer focused the text box: the keyboard goes there.
	Focus->EndPageEdit(Page);
	EXPECT_EQ(KeyboardFocus(), TSharedPtr<SWidget>(Viewport));
	App().SetUserFocus(Pointer, TextBox, EFocusCause::Mouse);
	Focus->BeginPageEdit(Page);
	EXPECT_EQ(KeyboardFocus(), TextBox);

	// Already inside the field: left where it is.
	TSharedPtr<SWidget> Inner = MakeWidget(TEXT("Inner"), Page);
	// The pointer has moved on to Inner, but the keyboard is still on TextBox, which is also
	// inside Page. Beginning the same field again must not pull it away from there.
	App().SetUserFocus(Pointer, Inner, EFocusCause::Mouse);
	Focus->BeginPageEdit(Page);
	EXPECT_EQ(KeyboardFocus(), TextBox);
}

TEST_F(FWorldFieldFocusTest, NothingChangesInVROrWithoutTheViewersController)
{
	// The category changes after the subsystem has started, so a value remembered from start-up
	// would not be enough.
	Controller->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	EXPECT_FALSE(Focus->HardwareKeyboardDrivesScene());
	Focus->BeginPageEdit(Page);
	EXPECT_FALSE(Focus->GetEditedField().IsValid());
	EXPECT_EQ(KeyboardFocus(), TSharedPtr<SWidget>(Viewport));

	// With the controller gone the lookup finds nothing, and that has to count as a refusal too.
	Controller->Destroy();
	EXPECT_FALSE(Focus->HardwareKeyboardDrivesScene());
	Focus->BeginPageEdit(Page);
	EXPECT_FALSE(Focus->GetEditedField().IsValid());
	Focus->BeginPageEdit(nullptr);
	EXPECT_FALSE(Focus->GetEditedField().IsValid());
}

TEST_F(FWorldFieldFocusTest, ClickOnTheSamePanelRestoresTheField)
{
	Focus->BeginPageEdit(Page);
	// A click moves the focus before the scene learns which actor was pressed. The edit is
	// therefore kept and only marked for release, which leaves ScenePressed a chance to rescue it.
	App().SetUserFocus(0, Viewport, EFocusCause::Mouse);
	EXPECT_TRUE(Focus->IsReleasePendingOnMouseUp());
	EXPECT_EQ(Focus->GetEditedField(), Page);

	// The panel shows the edited page, so the press cancels the pending release and gives the
	// keyboard back to the page.
	Focus->ScenePressed(Panel);
	EXPECT_FALSE(Focus->IsReleasePendingOnMouseUp());
	EXPECT_EQ(KeyboardFocus(), Page);
	// Both ways of ending an edit are tried here, the mouse release and the next tick. Neither may
	// act once the press has cancelled the release.
	MouseUp();
	Test->Tick();
	EXPECT_EQ(Focus->GetEditedField(), Page);
	EXPECT_EQ(KeyboardFocus(), Page);
}

TEST_F(FWorldFieldFocusTest, ClickElsewhereEndsTheEditOnMouseRelease)
{
	// The pointer is put inside the page first, so that there is a focus to clear when the edit
	// ends.
	App().SetUserFocus(Pointer, TextBox, EFocusCause::Mouse);
	Focus->BeginPageEdit(Page);
	ASSERT_EQ(KeyboardFocus(), TextBox);
	App().SetUserFocus(0, Viewport, EFocusCause::Mouse);
	ASSERT_TRUE(Focus->IsReleasePendingOnMouseUp());

	// Neither another actor nor no actor restores it.
	AActor* Wall = GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	// Wall has no component showing the page, and null stands for a press that hit no actor. Both
	// leave the release pending for the mouse button to complete.
	Focus->ScenePressed(Wall);
	Focus->ScenePressed(nullptr);
	EXPECT_TRUE(Focus->IsReleasePendingOnMouseUp());

	MouseUp();
	EXPECT_FALSE(Focus->GetEditedField().IsValid());
	EXPECT_FALSE(Focus->IsReleasePendingOnMouseUp());
	EXPECT_EQ(KeyboardFocus(), TSharedPtr<SWidget>(Viewport));
	// The in-world pointer lets go of the page as well.
	EXPECT_FALSE(App().GetUserFocusedWidget(Pointer).IsValid());
}

TEST_F(FWorldFieldFocusTest, OtherFocusChangesEndTheEditOnTheNextTick)
{
	Focus->BeginPageEdit(Page);
	// This is not a mouse change, so there is no button release to wait for. The field stays set
	// until the tick and is dropped there.
	App().SetUserFocus(0, Other, EFocusCause::Navigation);
	EXPECT_FALSE(Focus->IsReleasePendingOnMouseUp());
	EXPECT_EQ(Focus->GetEditedField(), Page);
	Test->Tick();
	EXPECT_FALSE(Focus->GetEditedField().IsValid());
	// The keyboard is outside the page already, so it is left there.
	EXPECT_EQ(KeyboardFocus(), Other);

	// A mouse change of another user is not the keyboard user's: also deferred.
	Focus->BeginPageEdit(Page);
	App().SetUserFocus(Pointer, TextBox, EFocusCause::Mouse);
	// The first move went into the page and was harmless; this one leaves it. The cause is the
	// mouse, but the user is the pointer and not user 0, so the edit ends on the tick instead of
	// waiting for a button.
	App().SetUserFocus(Pointer, Other, EFocusCause::Mouse);
	EXPECT_FALSE(Focus->IsReleasePendingOnMouseUp());
	Test->Tick();
	EXPECT_FALSE(Focus->GetEditedField().IsValid());

	// Another field begins in between: it stays.
	TSharedPtr<SWidget> SecondPage = MakeWidget(TEXT("SecondPage"));
	Focus->BeginPageEdit(Page);
	App().SetUserFocus(0, Other, EFocusCause::SetDirectly);
	// Leaving Page has already queued an end for the next tick. By the time it runs the edited
	// field is SecondPage with the keyboard inside it, so the queued end must not close it.
	Focus->BeginPageEdit(SecondPage);
	Test->Tick();
	EXPECT_EQ(Focus->GetEditedField(), SecondPage);
	EXPECT_EQ(KeyboardFocus(), SecondPage);
}

TEST_F(FWorldFieldFocusTest, MovesInsideTheFieldAndForeignEndsChangeNothing)
{
	Focus->BeginPageEdit(Page);
	// Even a mouse change leaves nothing pending when its target has the page among its parents.
	// The move back up to the page itself counts as inside as well.
	App().SetUserFocus(0, TextBox, EFocusCause::Mouse);
	App().SetUserFocus(0, Page, EFocusCause::Navigation);
	Test->Tick();
	EXPECT_FALSE(Focus->IsReleasePendingOnMouseUp());
	EXPECT_EQ(Focus->GetEditedField(), Page);

	// An end counts only when it names the field being edited, so a late call from another page,
	// or one with null, cannot close it.
	Focus->EndPageEdit(Other);
	Focus->EndPageEdit(nullptr);
	EXPECT_EQ(Focus->GetEditedField(), Page);
	Focus->EndPageEdit(Page);
	EXPECT_FALSE(Focus->GetEditedField().IsValid());
	EXPECT_EQ(KeyboardFocus(), TSharedPtr<SWidget>(Viewport));
}

TEST_F(FWorldFieldFocusTest, DestroyedFieldExpiresAndShutdownUnregisters)
{
	Focus->BeginPageEdit(Page);
	// This queues a deferred end, and the page is destroyed before the tick that runs it. The tick
	// therefore has to cope with a field that no longer exists.
	App().SetUserFocus(0, Viewport, EFocusCause::SetDirectly);
	TArray<UWidgetComponent*> Components;
	Panel->GetComponents<UWidgetComponent>(Components);
	ASSERT_EQ(Components.Num(), 1);
	// The component and the fixture both hold the page, so it dies only when both let go. The
	// subsystem must not keep it alive itself, which is why the edited field becomes invalid
	// without any call to end it.
	Components[0]->SetSlateWidget(nullptr);
	TextBox.Reset();
	Page.Reset();
	EXPECT_FALSE(Focus->GetEditedField().IsValid());
	Test->Tick();
	Focus->EndPageEdit(Other);

	// The count is compared with its own earlier value, so the check does not depend on how many
	// other processors are registered.
	const int32 Before = App().GetNumInputPreProcessors();
	Focus->Deinitialize();
	EXPECT_EQ(App().GetNumInputPreProcessors(), Before - 1);
	// No handler of the subsystem runs any more.
	TSharedPtr<SWidget> Field = MakeWidget(TEXT("Field"));
	App().SetUserFocus(0, Field, EFocusCause::SetDirectly);
	App().SetUserFocus(0, Other, EFocusCause::Mouse);
	EXPECT_FALSE(Focus->IsReleasePendingOnMouseUp());
}

TEST(WorldFieldFocusWithoutSlate, EverythingIsIgnored)
{
	ASSERT_FALSE(FSlateApplication::IsInitialized());
	FTestWorld::FOptions Options;
	Options.bScanContent = false;
	FTestWorld Test(Options);
	// The controller is present, so the refusal below comes from the missing application and not
	// from a missing viewer.
	Test.GetWorld()->SpawnActor<AVornicController>(FVector::ZeroVector, FRotator::ZeroRotator);
	UVornicWorldFieldFocus* Focus = Test.GetGameInstance()->GetSubsystem<UVornicWorldFieldFocus>();
	// The subsystem is created even without Slate, so callers can reach it and its methods have to
	// do nothing by themselves.
	ASSERT_NE(Focus, nullptr);
	TSharedPtr<SWidget> Page = MakeWidget(TEXT("Page"));
	Focus->BeginPageEdit(Page);
	EXPECT_FALSE(Focus->GetEditedField().IsValid());
	Focus->ScenePressed(nullptr);
	Focus->EndPageEdit(Page);

	// The headset keyboard and the keyboard bar are not made on this platform.
	EXPECT_EQ(Test.GetGameInstance()->GetSubsystem<UVornicViveFieldKeyboard>(), nullptr);
	EXPECT_EQ(Test.GetGameInstance()->GetSubsystem<UVornicIOSKeyboardBar>(), nullptr);
}

TEST_F(FWorldFieldFocusTest, AWebPanelsKeyboardButtonGivesEveryUsersFocusBackToTheGameViewport)
{
	UGameViewportClient* Client = NewObject<UGameViewportClient>(Test->GetGameInstance());
	// Init ties the client to the world context, which is where the world looks up its viewport.
	Client->Init(*Test->GetGameInstance()->GetWorldContext(), Test->GetGameInstance());
	ASSERT_NE(GetWorld()->GetGameViewport(), nullptr);
	AVornicWebBrowserGUIActor* Owner = GetWorld()->SpawnActor<AVornicWebBrowserGUIActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UVornicWebBrowserWidget* Widget = NewObject<UVornicWebBrowserWidget>(Owner);
	Widget->SetWebBrowserOwner(Owner);
	// The two users start on different widgets, neither of them the viewport, so the checks below
	// can pass only if both were moved.
	App().SetUserFocus(0, TextBox, EFocusCause::SetDirectly);
	App().SetUserFocus(uint32(Pointer), Other, EFocusCause::SetDirectly);

	// The click handler is called directly, in place of a real button press.
	Widget->OnKeyboardNavClicked();
	EXPECT_EQ(App().GetUserFocusedWidget(0), Viewport);
	EXPECT_EQ(App().GetUserFocusedWidget(uint32(Pointer)), Viewport);
}
