// Parking the cursor during touch-only use, and the test socket's teardown.
#include "Engine/GameInstance.h"
#include "Framework/Application/SlateApplication.h"
#include "Rest/VornicWebSocket.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicTestSocketSubsystem.h"
#include "System/VornicTouchCursorPark.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Each test gets a fresh Slate application with one initialised parking subsystem, and drives
	// it from outside: it places the cursor, sends pointer events, ticks Slate and reads the
	// cursor position back. Slate has to exist before Initialize, because without an application
	// no input processor is registered.
	class FTouchCursorParkTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			Park = NewObject<UVornicTouchCursorPark>();
			Park->Initialize(Collection);
		}
		void TearDown() override
		{
			// Deinitialize comes first, while the application holding the processor still exists.
			// The reverse order has its own check further down.
			Park->Deinitialize();
			FSlateApplication::Shutdown();
		}
		FSlateApplication& App() const { return FSlateApplication::Get(); }
		void Place(double X, double Y) { App().SetCursorPos(FVector2D(X, Y)); }

		FSubsystemCollection<UGameInstanceSubsystem> Collection;
		UVornicTouchCursorPark* Park = nullptr;
	};
}

TEST_F(FTouchCursorParkTest, TouchOnlyParksTheCursorAndLeavesItParked)
{
	ASSERT_TRUE(Park->GetInputProcessor().IsValid());
	EXPECT_EQ(App().GetNumInputPreProcessors(), 1);
	EXPECT_EQ(FString(Park->GetInputProcessor()->GetDebugName()), TEXT("VornicTouchCursorPark"));
	Place(300.0, 200.0);
	// The cursor is moved in Slate's tick, so the parking shows only after this call.
	App().Tick();
	EXPECT_EQ(App().GetCursorPos(), FVector2D(-10000.0, -10000.0));

	// Within 1.0 of the park position it is not moved again.
	Place(-10000.0, -9999.0);
	App().Tick();
	EXPECT_EQ(App().GetCursorPos(), FVector2D(-10000.0, -9999.0));
	// This is 2.0 off in X, beyond the tolerance, so the tick puts the cursor back. The position
	// before was 1.0 off in Y, exactly on the limit, and was left alone.
	Place(-10002.0, -10000.0);
	App().Tick();
	EXPECT_EQ(App().GetCursorPos(), FVector2D(-10000.0, -10000.0));

	// Touches reported as mouse events keep the parking on.
	EXPECT_FALSE(App().ProcessMouseMoveEvent(FPointerEvent(0, FVector2D(50.0, 60.0), FKey(), true)));
	// The last argument marks the event as coming from a touch. The false result shows that the
	// processor only watches and does not consume the event.
	EXPECT_FALSE(App().ProcessMouseButtonDownEvent(FPointerEvent(0, FVector2D(50.0, 60.0), EKeys::LeftMouseButton, true)));
	// The cursor now sits where the touch was. Had the events counted as a real mouse, the tick
	// would leave it there.
	Place(50.0, 60.0);
	App().Tick();
	EXPECT_EQ(App().GetCursorPos(), FVector2D(-10000.0, -10000.0));
	EXPECT_FALSE(Park->GetInputProcessor()->HasSeenMouse());
}

TEST_F(FTouchCursorParkTest, ARealMouseStopsTheParkingForGood)
{
	struct FCase
	{
		bool bMove;
	};
	for (const FCase Case : {FCase{true}, FCase{false}})
	{
		// SetUp has already initialised the subsystem. Starting it again for each case keeps the
		// mouse seen in the move case from deciding the button case.
		Park->Deinitialize();
		Park->Initialize(Collection);
		App().Tick();
		// The touch flag is false here, which makes this a real mouse. Both cases share the event
		// and differ only in how it is delivered.
		const FPointerEvent Mouse(0, FVector2D(640.0, 360.0), EKeys::LeftMouseButton, false);
		EXPECT_FALSE(Case.bMove ? App().ProcessMouseMoveEvent(Mouse) : App().ProcessMouseButtonDownEvent(Mouse));
		EXPECT_TRUE(Park->GetInputProcessor()->HasSeenMouse());
		Place(640.0, 360.0);
		App().Tick();
		// The second tick shows that the parking does not come back a frame later.
		App().Tick();
		EXPECT_EQ(App().GetCursorPos(), FVector2D(640.0, 360.0));
		// A touch after the mouse does not turn the parking on again: the cursor stays at (640,
		// 360) instead of going to the park position.
		App().ProcessMouseMoveEvent(FPointerEvent(0, FVector2D(1.0, 2.0), FKey(), true));
		App().Tick();
		EXPECT_EQ(App().GetCursorPos(), FVector2D(640.0, 360.0));
	}
}

TEST(TouchCursorPark, NotCreatedHereAndInertWithoutSlate)
{
	// This test uses no fixture, so an application left running by an earlier test would make the
	// check below meaningless.
	ASSERT_FALSE(FSlateApplication::IsInitialized());
	UVornicTouchCursorPark* Park = NewObject<UVornicTouchCursorPark>();
	EXPECT_FALSE(Park->ShouldCreateSubsystem(nullptr));
	FSubsystemCollection<UGameInstanceSubsystem> Collection;
	Park->Initialize(Collection);
	EXPECT_FALSE(Park->GetInputProcessor().IsValid());
	Park->Deinitialize();
	// Unregisters even when Slate went away first.
	FSlateApplication::Create();
	// The same object is initialised a second time, now with Slate present, so this time there is
	// a processor to let go of.
	Park->Initialize(Collection);
	FSlateApplication::Shutdown();
	Park->Deinitialize();
	EXPECT_FALSE(Park->GetInputProcessor().IsValid());
}

TEST(TestSocketSubsystem, TeardownRemovesTickersThenSilencesAndClosesTheSocket)
{
	UVornicTestSocketSubsystem* Channel = NewObject<UVornicTestSocketSubsystem>();
	EXPECT_FALSE(Channel->ShouldCreateSubsystem(nullptr));
	FSubsystemCollection<UGameInstanceSubsystem> Collection;
	Channel->Initialize(Collection);
	// Initialize makes no socket here, which is why the tickers, the socket and the held reply are
	// put in by hand below.
	EXPECT_FALSE(Channel->Socket.IsValid());

	int32 FirstTicks = 0;
	int32 SecondTicks = 0;
	// Returning true keeps a ticker registered, so it would go on counting after the teardown
	// unless its handle is removed.
	Channel->TickerHandle = FTSTicker::GetCoreTicker().AddTicker([&FirstTicks](float) { ++FirstTicks; return true; });
	Channel->SecondTickerHandle = FTSTicker::GetCoreTicker().AddTicker([&SecondTicks](float) { ++SecondTicks; return true; });
	// Both tickers must be seen running once; otherwise the unchanged counts after the teardown
	// would prove nothing.
	FTSTicker::GetCoreTicker().Tick(0.1f);
	ASSERT_EQ(FirstTicks, 1);
	ASSERT_EQ(SecondTicks, 1);

	// This local reference keeps the socket alive after the subsystem drops its own, so that its
	// delegates can still be inspected.
	const TSharedPtr<FVornicWebSocket> Socket = MakeShared<FVornicWebSocket>();
	int32 Handled = 0;
	// Both delegates count into Handled, so closing the socket while either is still bound and
	// reports the close would make it non-zero.
	Socket->MessageDelegate.BindLambda([&Handled](const FString&, const FString&, bool) { ++Handled; });
	Socket->ConnectionDelegate.BindLambda([&Handled](bool, const FString&) { ++Handled; });
	Channel->Socket = Socket;
	Channel->HeldReplies.Add(7, UVornicTestSocketSubsystem::FHeldReply{TEXT("reply"), 42});

	Channel->Deinitialize();
	FTSTicker::GetCoreTicker().Tick(0.1f);
	EXPECT_EQ(FirstTicks, 1);
	EXPECT_EQ(SecondTicks, 1);
	EXPECT_FALSE(Channel->Socket.IsValid());
	EXPECT_FALSE(Socket->MessageDelegate.IsBound());
	EXPECT_FALSE(Socket->ConnectionDelegate.IsBound());
	EXPECT_FALSE(Socket->IsConnected());
	EXPECT_EQ(Handled, 0);
	// A second teardown is harmless.
	Channel->Deinitialize();
}
