// Distance measures: their labels in both units, the measuring tool laying, joining and cutting them
// in a standalone world (by pointer, finger or not at all on a panel), and measures made by a client
// reaching the host and a late joiner.
#include "../Play/PlayTestWorld.h"
#include "../Play/ViewerRoomFixture.h"
#include "RendererTestScene.h"
#include "ToolWorld.h"

#include "Characters/VornicController.h"
#include "EngineUtils.h"
#include "RendererTestScene.h"
#include "GUI/VornicGUIActor.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "Tools/VornicMeasurementActor.h"
#include "Tools/VornicVRAnnotationConnector.h"
#include "Tools/VornicVRAnnotationIndicator.h"

using namespace VornicPlayTests;
using namespace VornicToolTests;

namespace
{
	template <typename T>
	int32 CountLive(UWorld* World)
	{
		int32 Count = 0;
		for (TActorIterator<T> It(World); It; ++It)
		{
			Count += It->IsActorBeingDestroyed() ? 0 : 1;
		}
		return Count;
	}

	template <typename T>
	TArray<T*> Live(UWorld* World)
	{
		TArray<T*> Out;
		for (TActorIterator<T> It(World); It; ++It)
		{
			if (!It->IsActorBeingDestroyed())
			{
				Out.Add(*It);
			}
		}
		return Out;
	}

	AVornicVRAnnotationConnector* MakeMeasure(UWorld* World, const FVector& A, const FVector& B)
	{
		AVornicVRAnnotationIndicator* First = AVornicMeasurementActor::CreateNewIndicator(World, nullptr, A, nullptr);
		AVornicVRAnnotationIndicator* Second = AVornicMeasurementActor::CreateNewIndicator(World, nullptr, B, nullptr);
		return AVornicMeasurementActor::CreateNewConnector(World, nullptr, First, Second, nullptr);
	}

	// A standalone world with a table, a pointing user and the user's measuring tool (id 0 measures,
	// -1 erases).
	class MeasureToolTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			SpawnTable(World->GetWorld());
			User = SpawnCharacter(World->GetWorld(), World->LocalController);
			Tool = World->GetWorld()->SpawnActor<AVornicMeasurementActor>();
			Tool->SetOwner(World->LocalController);
			Tool->SetInteractionOwners(nullptr, User);
			Tool->SetDeleteInteractionID({-1});
			Tool->SetEnabled(true, {0, -1});
			World->Tick();
		}

		void Point(int32 Id, const FVector& Target)
		{
			User->PointAt(Id, Target);
			World->Tick();
		}
		// Presses at From, drags to To and releases there.
		void Drag(const FVector& From, const FVector& To)
		{
			Point(0, From);
			Tool->BeginInteraction(0);
			Point(0, (From + To) / 2.0);
			Point(0, To);
			Tool->EndInteraction(0);
			World->Tick();
		}
		AVornicVRAnnotationConnector* OnlyLine() const
		{
			TArray<AVornicVRAnnotationConnector*> Lines = Live<AVornicVRAnnotationConnector>(World->GetWorld());
			return Lines.Num() == 1 ? Lines[0] : nullptr;
		}

		std::unique_ptr<FPlayWorld> World;
		AToolTestCharacter* User = nullptr;
		AVornicMeasurementActor* Tool = nullptr;
	};
}

TEST(MeasureLabelTest, LengthsReadInMetresAndFeetAndInches)
{
	FPlayWorld World;
	struct FCase
	{
		double Length;
		const TCHAR* Metric;
		const TCHAR* Imperial;
	};
	const FCase Cases[] = {
		{100.0, TEXT("1.00m"), TEXT("3'3\"")},
		{152.4, TEXT("1.52m"), TEXT("5'0\"")},
		// 1.985 ft: the inches round up to a whole foot.
		{60.5, TEXT("0.61m"), TEXT("2'0\"")},
		{0.0, TEXT("0.00m"), TEXT("0'0\"")},
	};
	for (const FCase& Case : Cases)
	{
		AVornicVRAnnotationConnector* Line = MakeMeasure(World.GetWorld(), FVector(10.0, 20.0, 0.0), FVector(10.0, 20.0, Case.Length));
		ASSERT_NE(Line, nullptr);
		EXPECT_EQ(Line->GetLabel(), Case.Metric) << Case.Length;
		Line->Server_UpdateTextUnit(false);
		EXPECT_EQ(Line->GetLabel(), Case.Imperial) << Case.Length;
	}
	// A label with a missing end keeps its text.
	AVornicVRAnnotationConnector* Line = MakeMeasure(World.GetWorld(), FVector::ZeroVector, FVector(100.0, 0.0, 0.0));
	Line->SecondIndicator->Destroy();
	Line->SecondIndicator = nullptr;
	Line->Server_UpdateTextUnit(false);
	EXPECT_EQ(Line->GetLabel(), TEXT("1.00m"));
	EXPECT_EQ(Line->GenerateText(false), TEXT("1.00m"));
	// Both parts are missing for a missing end.
	EXPECT_EQ(AVornicMeasurementActor::CreateNewConnector(World.GetWorld(), nullptr, Line->FirstIndicator, nullptr, nullptr), nullptr);
}

TEST(MeasureLabelTest, LinesTakeThePaletteInTurnAndRulerIdsResolve)
{
	FPlayWorld World;
	const TArray<FLinearColor>& Palette = AVornicVRAnnotationConnector::FlatUIColors();
	ASSERT_EQ(Palette.Num(), 13);
	EXPECT_EQ(Palette[6], Palette[7]);
	EXPECT_EQ(Palette[0], FLinearColor::FromSRGBColor(FColor(247, 159, 31)));
	TArray<FLinearColor> Seen;
	TArray<AVornicVRAnnotationConnector*> Lines;
	for (int32 Index = 0; Index < 13; ++Index)
	{
		Lines.Add(MakeMeasure(World.GetWorld(), FVector::ZeroVector, FVector(50.0, 0.0, 0.0)));
		Seen.Add(Lines.Last()->GetConnectorColor());
	}
	// Twelve entries repeat, so the thirteenth line has the first one's colour; the last entry never comes.
	EXPECT_EQ(Seen[12], Seen[0]);
	EXPECT_FALSE(Seen.Contains(Palette[12]));

	TMap<FString, TWeakObjectPtr<AVornicVRAnnotationConnector>> Rulers;
	Rulers.Add(TEXT("a"), Lines[0]);
	Rulers.Add(TEXT("b"), Lines[1]);
	EXPECT_EQ(AVornicVRAnnotationConnector::FindRulerId(Rulers, Lines[1]).Get(TEXT("")), TEXT("b"));
	EXPECT_FALSE(AVornicVRAnnotationConnector::FindRulerId(Rulers, Lines[2]).IsSet());
	EXPECT_FALSE(AVornicVRAnnotationConnector::FindRulerId(Rulers, nullptr).IsSet());
}

TEST(MeasurePictureTest, EndsShowGreenAndTheLineAndItsLabelTheirPaletteColour)
{
	FPlayWorld World;
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	// A measure 60 units long across the view, 60 units in front of the camera.
	AVornicVRAnnotationConnector* Line = MakeMeasure(World.GetWorld(), FVector(0, -30, 0), FVector(0, 30, 0));
	ASSERT_NE(Line, nullptr);
	World.Tick();
	const FIntPoint Size(160, 120);
	const FVector Eye(-60.0, 0.0, 0.0);
	const FSceneView View = FSceneView::Make(Eye, FRotator::ZeroRotator, 70.f, Size);
	// The label is turned towards the viewer, as the measuring tool does every frame.
	Line->UpdateTextRotation(Eye);
	FRenderedImage Picture;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(World.GetWorld(), View, Size), Picture));
	RendererTest::Dump(Picture, TEXT("measure"));

	// Colours are compared by hue: the view's exposure scales them all alike.
	const auto Hue = [](const FLinearColor& C)
	{
		const float Max = FMath::Max3(C.R, C.G, C.B);
		return Max > 0.f ? FLinearColor(C.R / Max, C.G / Max, C.B / Max) : FLinearColor::Black;
	};
	const auto Near = [&](const FLinearColor& C, const FLinearColor& Want)
	{
		const FLinearColor A = Hue(C);
		const FLinearColor B = Hue(Want);
		return C.A > 0.5f && FMath::Abs(A.R - B.R) < 0.2f && FMath::Abs(A.G - B.G) < 0.2f && FMath::Abs(A.B - B.B) < 0.2f;
	};
	const auto IsGreen = [&](const FLinearColor& C) { return Near(C, FLinearColor(0.f, 1.f, 0.f)); };
	const FLinearColor Colour = Line->GetConnectorColor();
	const auto IsLine = [&](const FLinearColor& C) { return Near(C, Colour); };
	// The ends at a seventh of the width in from either side, on the horizon; nothing green elsewhere.
	EXPECT_GT(RendererTest::Fraction(Picture, 0.10f, 0.45f, 0.18f, 0.55f, IsGreen), 0.02f);
	EXPECT_GT(RendererTest::Fraction(Picture, 0.82f, 0.45f, 0.90f, 0.55f, IsGreen), 0.02f);
	if (!IsGreen(FLinearColor(Colour.R, Colour.G, Colour.B, 1.f)))
	{
		EXPECT_EQ(RendererTest::Fraction(Picture, 0.22f, 0.45f, 0.78f, 0.55f, IsGreen), 0.f);
	}
	// The line between them in its palette colour, and its label in the same colour centred over
	// the middle; nothing below the line nor beside the label.
	EXPECT_GT(RendererTest::Fraction(Picture, 0.22f, 0.45f, 0.32f, 0.55f, IsLine), 0.05f);
	EXPECT_GT(RendererTest::Fraction(Picture, 0.35f, 0.05f, 0.65f, 0.42f, IsLine), 0.05f);
	EXPECT_EQ(RendererTest::Fraction(Picture, 0.0f, 0.0f, 0.08f, 0.42f, IsLine), 0.f);
	EXPECT_EQ(RendererTest::Fraction(Picture, 0.92f, 0.0f, 1.0f, 0.42f, IsLine), 0.f);
	EXPECT_EQ(RendererTest::Fraction(Picture, 0.0f, 0.6f, 1.0f, 1.0f, IsLine), 0.f);
}

TEST(MeasureLabelTest, LineIntersectionIsStrictlyInsideBothSegments)
{
	struct FCase
	{
		FVector P1, P2, P3, P4;
		bool bExpected;
	};
	const FCase Cases[] = {
		// Crossing in the middle of both.
		{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, true},
		// The crossing lies beyond the end of the second segment.
		{{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 0}, false},
		// Touching at an end point is not inside.
		{{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, false},
		// Parallel lines and a segment of no length.
		{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false},
		{{0, 0, 0}, {0, 0, 0}, {0, -1, 0}, {0, 1, 0}, false},
	};
	for (const FCase& Case : Cases)
	{
		FVector Pa;
		FVector Pb;
		double MuA = -1.0;
		double MuB = -1.0;
		EXPECT_EQ(AVornicMeasurementActor::LineLineIntersect(Case.P1, Case.P2, Case.P3, Case.P4, &Pa, &Pb, &MuA, &MuB), Case.bExpected)
			<< TCHAR_TO_UTF8(*Case.P1.ToString()) << " " << TCHAR_TO_UTF8(*Case.P3.ToString());
	}
	FVector Pa;
	FVector Pb;
	double MuA = 0.0;
	double MuB = 0.0;
	ASSERT_TRUE(AVornicMeasurementActor::LineLineIntersect({0, 0, 0}, {4, 0, 0}, {1, -1, 1}, {1, 3, 1}, &Pa, &Pb, &MuA, &MuB));
	EXPECT_DOUBLE_EQ(MuA, 0.25);
	EXPECT_DOUBLE_EQ(MuB, 0.25);
	EXPECT_EQ(Pa, FVector(1, 0, 0));
	EXPECT_EQ(Pb, FVector(1, 0, 1));
}

TEST_F(MeasureToolTest, DragOnTheTableLaysOneMeasureAndUnitsToggle)
{
	Drag(FVector(0, 0, 0), FVector(100, 0, 0));
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 2);
	AVornicVRAnnotationConnector* Line = OnlyLine();
	ASSERT_NE(Line, nullptr);
	EXPECT_EQ(Line->GetLabel(), TEXT("1.00m"));
	EXPECT_NEAR(Line->SecondIndicator->Location.X, 100.0, 1e-3);
	EXPECT_FALSE(Tool->IsInteractingID(0));
	Tool->ToggleUnits();
	EXPECT_EQ(Line->GetLabel(), TEXT("3'3\""));
	Tool->ToggleUnits();
	EXPECT_EQ(Line->GetLabel(), TEXT("1.00m"));

	// Released in empty space: the new measure is cancelled.
	Point(0, FVector(300, 0, 0));
	Tool->BeginInteraction(0);
	EXPECT_TRUE(Tool->IsInteractingID(0));
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 2);
	Point(0, FVector(300, 0, 1000));
	User->Rays[0].End = User->Eye + FVector(0, 0, 100);
	World->Tick();
	Tool->EndInteraction(0);
	World->Tick();
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 1);
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 2);

	// A disabled tool hides every measure; enabling shows them again. Either clears action highlights.
	AVornicTransformNode* Crate = SpawnMovableNode(World->GetWorld(), FVector(0, 300, 20));
	UVornicActionGrabComponent* Grab = Crate->FindComponentByClass<UVornicActionGrabComponent>();
	Grab->SetChannel(TriggerChannel::Channel0);
	Grab->SetHighlightModes(1, 2);
	UVornicActionsManager* Actions = World->GameState->ActionsManagerInstance;
	Actions->RegisterAction(Grab);
	for (const bool bEnable : {false, true})
	{
		Actions->HighlightActions(TriggerChannel::Channel0);
		ASSERT_NE(Crate->GetNodeHighlight(), 0);
		Tool->SetEnabled(bEnable, {0, -1});
		EXPECT_EQ(Line->IsHidden(), !bEnable);
		EXPECT_EQ(Crate->GetNodeHighlight(), 0);
	}
}

TEST_F(MeasureToolTest, EndsJoinOtherMeasuresButNotTheirOwnAndCuttingKeepsSharedEnds)
{
	Drag(FVector(0, 0, 0), FVector(100, 0, 0));
	AVornicVRAnnotationConnector* First = OnlyLine();
	ASSERT_NE(First, nullptr);
	AVornicVRAnnotationIndicator* Shared = First->SecondIndicator;

	// Released over the first end of the same measure: no join, both ends stay.
	Drag(FVector(0, 200, 0), FVector(0, 200, 0));
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 2);
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 4);

	// Released over an end of the first measure: the new line ends there and the dragged end goes.
	Drag(FVector(100, 300, 0), Shared->Location);
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 3);
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 5);
	ASSERT_EQ(Shared->MyConnectors.Num(), 2);
	AVornicVRAnnotationConnector* Joined = Shared->MyConnectors[1];
	EXPECT_EQ(Joined->SecondIndicator, Shared);
	EXPECT_EQ(Joined->GetLabel(), TEXT("3.00m"));

	// The eraser touching the first line cuts it (it may be collected at once); the shared end and the
	// joined line stay.
	const TWeakObjectPtr<AVornicVRAnnotationConnector> FirstLine(First);
	Point(-1, First->FirstIndicator->Location + FVector(50, 0, 0));
	Tool->BeginInteraction(-1);
	EXPECT_TRUE(Tool->IsInteractingID(-1));
	World->Tick();
	Tool->EndInteraction(-1);
	World->Tick();
	EXPECT_TRUE(!FirstLine.IsValid() || FirstLine->IsActorBeingDestroyed());
	EXPECT_FALSE(Shared->IsActorBeingDestroyed());
	EXPECT_FALSE(Joined->IsActorBeingDestroyed());
	EXPECT_EQ(Shared->MyConnectors.Num(), 1);
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 4);
}

TEST_F(MeasureToolTest, MovingAnEndRelabelsAndMovingOntoItsPartnerDoesNotMerge)
{
	Drag(FVector(0, 0, 0), FVector(100, 0, 0));
	AVornicVRAnnotationConnector* Line = OnlyLine();
	ASSERT_NE(Line, nullptr);
	AVornicVRAnnotationIndicator* End = Line->SecondIndicator;
	Drag(End->Location, FVector(250, 0, 0));
	EXPECT_EQ(Line->GetLabel(), TEXT("2.50m"));
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 2);
	// Onto the other end of the same line: the line already joins them, so nothing merges.
	Drag(End->Location, Line->FirstIndicator->Location);
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 2);
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 1);
}

// An end moved onto an end of another measure takes over that end's lines, which then run from the
// moved end; the end it was dropped on goes.
TEST_F(MeasureToolTest, AnEndMovedOntoAnotherMeasuresEndTakesOverItsLines)
{
	Drag(FVector(0, 0, 0), FVector(100, 0, 0));
	AVornicVRAnnotationConnector* Line = OnlyLine();
	ASSERT_NE(Line, nullptr);
	AVornicVRAnnotationIndicator* Moved = Line->SecondIndicator;
	Drag(FVector(0, 200, 0), FVector(300, 200, 0));
	AVornicVRAnnotationConnector* Other = nullptr;
	for (AVornicVRAnnotationConnector* Each : Live<AVornicVRAnnotationConnector>(World->GetWorld()))
	{
		Other = Each != Line ? Each : Other;
	}
	ASSERT_NE(Other, nullptr);
	const TWeakObjectPtr<AVornicVRAnnotationIndicator> DroppedOn(Other->FirstIndicator);
	AVornicVRAnnotationIndicator* Far = Other->SecondIndicator;
	const FVector DropPoint = DroppedOn->Location;

	Drag(Moved->Location, DropPoint);
	EXPECT_TRUE(!DroppedOn.IsValid() || DroppedOn->IsActorBeingDestroyed());
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 3);
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 2);
	EXPECT_EQ(Other->FirstIndicator, Moved);
	EXPECT_EQ(Other->SecondIndicator, Far);
	EXPECT_TRUE(Moved->MyConnectors.Contains(Other));
	EXPECT_TRUE(Moved->MyConnectors.Contains(Line));
	// The moved end rests where the pointer met the end it was dropped on; both lines measure from there.
	EXPECT_LT(FVector::Dist(Moved->Location, DropPoint), 5.0);
	EXPECT_EQ(Other->GetLabel(), Other->GenerateText(true));
	EXPECT_EQ(Line->GetLabel(), Line->GenerateText(true));
	EXPECT_EQ(Other->GetLabel(), TEXT("3.00m"));
}

TEST_F(MeasureToolTest, AFingerGrabsTheEndItLandsOnAndAPressOnAPanelLaysNothing)
{
	Drag(FVector(0, 0, 0), FVector(100, 0, 0));
	AVornicVRAnnotationConnector* Line = OnlyLine();
	ASSERT_NE(Line, nullptr);
	// On a touch screen there is no hover before a press: the finger lands on the far end at once.
	AVornicController* Player = Cast<AVornicController>(World->LocalController);
	ASSERT_NE(Player, nullptr);
	User->SimController = Player;
	Player->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
	Point(0, FVector(300, 0, 0));
	User->PointAt(0, FVector(100, 0, 0));
	Tool->BeginInteraction(0);
	Point(0, FVector(100, 50, 0));
	Point(0, FVector(100, 100, 0));
	Tool->EndInteraction(0);
	World->Tick();
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 1) << "the end moved, no measure was laid";
	EXPECT_NEAR(Line->SecondIndicator->Location.Y, 100.0, 1e-3);
	EXPECT_EQ(Line->GetLabel(), TEXT("1.41m"));

	// A pointer on a panel lays nothing.
	Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	UVornicInteractionHandler* Handler = NewObject<UVornicInteractionHandler>();
	Handler->SetInteractions({0, -1});
	Tool->SetInteractionOwners(Handler, User);
	Handler->FindInteractionData(0)->GUITarget = World->GetWorld()->SpawnActor<AVornicGUIActor>();
	Drag(FVector(0, 200, 0), FVector(100, 200, 0));
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 1);
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 2);
}

TEST_F(MeasureToolTest, TheEraserOnASharedEndCutsEveryLineOfItAndAnImperialSceneRelabels)
{
	Drag(FVector(0, 0, 0), FVector(100, 0, 0));
	Drag(FVector(0, 100, 0), FVector(100, 0, 0));
	ASSERT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 2);
	ASSERT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 3);
	AVornicVRAnnotationConnector* Kept = MakeMeasure(World->GetWorld(), FVector(0, -200, 0), FVector(100, -200, 0));
	World->Tick();
	// A tool started in a scene measured in feet and inches relabels every measure there is.
	World->GameState->UnitsFlag = 1;
	AVornicMeasurementActor* Imperial = World->GetWorld()->SpawnActor<AVornicMeasurementActor>();
	ASSERT_NE(Imperial, nullptr);
	EXPECT_EQ(Kept->GetLabel(), TEXT("3'3\""));

	// Straight down onto the shared end.
	User->Eye = FVector(100, 0, 300);
	Point(-1, FVector(100, 0, 0));
	Tool->BeginInteraction(-1);
	World->Tick();
	Tool->EndInteraction(-1);
	World->Tick();
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 1) << "both lines of the shared end are cut";
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 2);
}

TEST_F(MeasureToolTest, SweepingTheEraserCutsLinesInFrontOnly)
{
	Drag(FVector(0, -100, 0), FVector(0, 100, 0));
	ASSERT_NE(OnlyLine(), nullptr);
	// Looking up, away from the table: the line is behind the eye and survives the sweep.
	User->ViewRotation = FRotator(90.0, 0.0, 0.0);
	Point(-1, FVector(-100, 0, 0));
	Tool->BeginInteraction(-1);
	Point(-1, FVector(-50, 0, 0));
	Point(-1, FVector(100, 0, 0));
	Tool->EndInteraction(-1);
	World->Tick();
	EXPECT_NE(OnlyLine(), nullptr);
	// Looking down at it, the same sweep cuts it.
	User->ViewRotation = FRotator(-90.0, 0.0, 0.0);
	Point(-1, FVector(-100, 0, 0));
	Tool->BeginInteraction(-1);
	Point(-1, FVector(-50, 0, 0));
	Point(-1, FVector(100, 0, 0));
	Tool->EndInteraction(-1);
	World->Tick();
	EXPECT_EQ(CountLive<AVornicVRAnnotationConnector>(World->GetWorld()), 0);
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(World->GetWorld()), 0);
}

namespace
{
	class MeasureRoomTest : public FViewerRoomTest
	{
	protected:
		void SetUp() override { OpenRoom(3); }

		// Ada joins; her tool is spawned on the host and replicates to her machine, where she points
		// at a table.
		void JoinAdaWithTool()
		{
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			AVornicController* AdaOnHost = ServerPlayer(Ada);
			ASSERT_NE(AdaOnHost, nullptr);
			AdaWorld = Session->GetClientWorld(Ada);
			ASSERT_TRUE(Session->TickUntil([&] { return ClientPlayer(Ada) != nullptr; }));
			ToolOnHost = Host->SpawnActor<AVornicMeasurementActor>();
			ToolOnHost->SetOwner(AdaOnHost);
			ToolOnHost->SetReplicates(true);
			ASSERT_TRUE(Session->TickUntil([&] { return (Tool = CopyOn(Ada, ToolOnHost)) != nullptr; }));
			SpawnTable(AdaWorld);
			User = SpawnCharacter(AdaWorld, ClientPlayer(Ada));
			Tool->SetInteractionOwners(nullptr, User);
			Tool->SetEnabled(true, {0});
			ToolOnHost->SetEnabled(true, {0});
			ASSERT_TRUE(Tool->IsLocal());
			EXPECT_FALSE(ToolOnHost->IsLocal());
		}

		static constexpr int32 Ada = 1;
		UWorld* AdaWorld = nullptr;
		AVornicMeasurementActor* ToolOnHost = nullptr;
		AVornicMeasurementActor* Tool = nullptr;
		AToolTestCharacter* User = nullptr;
	};
}

TEST_F(MeasureRoomTest, AClientsMeasureReachesTheHostAndALateJoiner)
{
	constexpr int32 Bob = 2;
	JoinAdaWithTool();
	ASSERT_FALSE(HasFatalFailure());

	User->PointAt(0, FVector(0, 0, 0));
	Session->TickFrames(2);
	Tool->BeginInteraction(0);
	ASSERT_TRUE(Session->TickUntil([&] { return CountLive<AVornicVRAnnotationConnector>(Host) == 1 && Tool->InteractionData[0].HitIndicator.IsValid(); }));
	User->PointAt(0, FVector(100, 0, 0));
	Session->TickFrames(3);
	Tool->EndInteraction(0);
	Session->TickFrames(3);

	AVornicVRAnnotationConnector* LineOnHost = Live<AVornicVRAnnotationConnector>(Host)[0];
	EXPECT_TRUE(Session->TickUntil([&] { return LineOnHost->GetLabel() == TEXT("1.00m"); })) << TCHAR_TO_UTF8(*LineOnHost->GetLabel());
	EXPECT_EQ(CountLive<AVornicVRAnnotationIndicator>(Host), 2);
	AVornicVRAnnotationConnector* LineOnAda = CopyOn(Ada, LineOnHost);
	ASSERT_NE(LineOnAda, nullptr);
	EXPECT_EQ(LineOnAda->GetLabel(), TEXT("1.00m"));

	// Bob joins afterwards: he never heard the initialisation, yet builds the line and its label.
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	AVornicVRAnnotationConnector* LineOnBob = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (LineOnBob = CopyOn(Bob, LineOnHost)) != nullptr && LineOnBob->GetLabel() == TEXT("1.00m"); }));
	EXPECT_EQ(LineOnBob->GetConnectorColor(), LineOnHost->GetConnectorColor());
	ASSERT_NE(LineOnBob->Mesh, nullptr);
	EXPECT_NE(LineOnBob->FirstIndicator->Mesh, nullptr);

	// Units switched by Ada reach everyone, the late joiner included.
	Tool->ToggleUnits();
	EXPECT_TRUE(Session->TickUntil([&] { return LineOnBob->GetLabel() == TEXT("3'3\"") && LineOnHost->GetLabel() == TEXT("3'3\""); }));
}

// A peer can name any object it knows by path, the class default of a measure end among them: the
// host takes only a live end or line of its own world as the target of a press.
TEST_F(MeasureRoomTest, APressNamingNoLiveEndOfTheHostsWorldTakesNothingAndTheNextPressMeasures)
{
	JoinAdaWithTool();
	ASSERT_FALSE(HasFatalFailure());
	FMeasurementInteractionData Forged;
	Forged.InteractionID = 0;
	Forged.HitIndicator = GetMutableDefault<AVornicVRAnnotationIndicator>();
	Forged.HitConnector = GetMutableDefault<AVornicVRAnnotationConnector>();
	Tool->InteractionData[0].InteractionType = EMeasurementInteractionType::eCut;
	Tool->Server_BeginInteraction(Forged, false, nullptr);
	// The host's answer names no target and nothing under way.
	ASSERT_TRUE(Session->TickUntil([&] { return Tool->InteractionData[0].InteractionType != EMeasurementInteractionType::eCut; }));
	EXPECT_EQ(Tool->InteractionData[0].InteractionType, EMeasurementInteractionType::eNone);
	EXPECT_FALSE(Tool->InteractionData[0].HitIndicator.IsValid());
	EXPECT_FALSE(Tool->InteractionData[0].HitConnector.IsValid());

	User->PointAt(0, FVector(0, 0, 0));
	Session->TickFrames(2);
	Tool->BeginInteraction(0);
	EXPECT_TRUE(Session->TickUntil([&] { return CountLive<AVornicVRAnnotationConnector>(Host) == 1; }));
}

// What a laid measure looks like from just above: a line in its palette colour running to a green end
// sphere; while the pointer rests on the end the sphere is red and six times as large.
TEST_F(MeasureToolTest, AMeasureShowsItsLineInItsColourToAGreenEndThatTheHoverTurnsRedAndLarge)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	Drag(FVector(-100, 0, 0), FVector(100, 0, 0));
	AVornicVRAnnotationConnector* Line = OnlyLine();
	ASSERT_NE(Line, nullptr);
	// The unlit colours come out of the view's exposure darker but with their hue: the end's pure green,
	// the highlight's pure red, the line's colour from the palette.
	EXPECT_TRUE(AVornicVRAnnotationConnector::FlatUIColors().Contains(Line->GetConnectorColor()));
	// The palette's counter runs through the whole process, so the colour a line gets depends on the
	// tests before: this one is given the palette's blue, which neither end colour can be taken for.
	const FLinearColor LineColour = AVornicVRAnnotationConnector::FlatUIColors()[6];
	Line->UpdateColor(LineColour);
	const auto IsGreen = [](const FLinearColor& C) { return C.G > 0.2f && C.R < 0.1f * C.G && C.B < 0.1f * C.G; };
	const auto IsRed = [](const FLinearColor& C) { return C.R > 0.2f && C.G < 0.1f * C.R && C.B < 0.1f * C.R; };
	const auto IsLine = [&](const FLinearColor& C) { return ShowsHue(C, LineColour, 0.15); };
	const FIntPoint Size(320, 240);
	// 40 cm above the line, 10 cm short of its far end, looking straight down.
	const auto Shot = [&](const TCHAR* Name) {
		const FSceneView View = FSceneView::Make(FVector(90, 0, 40), FRotator(-90, 0, 0), 70.f, Size);
		FRenderedImage Picture;
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(World->GetWorld(), View, Size), Picture));
		RendererTest::Dump(Picture, Name);
		return Picture;
	};

	// The pointer still rests on the end it laid.
	const FRenderedImage Hovered = Shot(TEXT("measure_end_hovered"));
	const float HoveredRed = RendererTest::Fraction(Hovered, 0.f, 0.f, 1.f, 1.f, IsRed);
	EXPECT_GT(HoveredRed, 0.02f);
	EXPECT_EQ(RendererTest::Fraction(Hovered, 0.f, 0.f, 1.f, 1.f, IsGreen), 0.f);

	Point(0, FVector(0, 500, 0));
	const FRenderedImage Idle = Shot(TEXT("measure_end"));
	const float IdleGreen = RendererTest::Fraction(Idle, 0.f, 0.f, 1.f, 1.f, IsGreen);
	EXPECT_GT(IdleGreen, 0.f);
	EXPECT_EQ(RendererTest::Fraction(Idle, 0.f, 0.f, 1.f, 1.f, IsRed), 0.f);
	// Scale 12 against scale 2: the hovered sphere covers about 36 times the area.
	EXPECT_GT(HoveredRed, 15.f * IdleGreen);
	// The line runs down the middle of the picture from the end.
	EXPECT_GT(RendererTest::Fraction(Idle, 0.45f, 0.6f, 0.55f, 1.f, IsLine), 0.1f);
	EXPECT_EQ(RendererTest::Fraction(Idle, 0.f, 0.f, 0.3f, 1.f, IsLine), 0.f);
}
