// Preview lines from a place to a picture's two mirrored corners, and note pins in their tones.
#include "../Play/PlayTestWorld.h"

#include "Components/SplineMeshComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Tools/VornicNotePin.h"
#include "Tools/VornicPreviewLinesActor.h"

using namespace VornicPlayTests;

TEST(PreviewLinesTest, LinesEndMirroredOnTheTargetAndWaitWhileHidden)
{
	FPlayWorld World;
	AVornicPreviewLinesActor* Lines = World.GetWorld()->SpawnActor<AVornicPreviewLinesActor>();
	// The picture: turned a quarter round, at (100, 0, 50).
	AActor* Picture = World.GetWorld()->SpawnActor<AActor>();
	USceneComponent* Frame = NewObject<USceneComponent>(Picture);
	Picture->SetRootComponent(Frame);
	Frame->RegisterComponent();
	Frame->SetWorldLocationAndRotation(FVector(100, 0, 50), FRotator(0, 90, 0));
	Lines->SetLinesTargetA(FVector(0, 0, 0), FVector(0, 0, 10));
	Lines->SetLinesTargetB(Frame, FVector(17, 5, 0));
	Lines->SetLinesFlipAxis(FVector(-1, 1, 1));

	// Hidden lines are left as they are.
	const FVector Untouched = Lines->Line1->GetEndPosition();
	World.Tick();
	EXPECT_EQ(Lines->Line1->GetEndPosition(), Untouched);
	Lines->ShowLines(true);
	World.Tick();
	const FVector End1 = Lines->Line1->GetEndPosition();
	const FVector End2 = Lines->Line2->GetEndPosition();
	// The picture's X axis is the world's Y: the ends sit mirrored across its local Y-Z plane.
	EXPECT_TRUE(End1.Equals(FVector(100 - 5, 17, 50), 1e-6)) << TCHAR_TO_UTF8(*End1.ToString());
	EXPECT_TRUE(End2.Equals(FVector(100 - 5, -17, 50), 1e-6)) << TCHAR_TO_UTF8(*End2.ToString());
	EXPECT_TRUE(Lines->Line1->GetStartPosition().Equals(FVector(0, 0, 10), 1e-6));
	// Unit tangents from each end back towards the start keep both lines straight.
	for (const USplineMeshComponent* Line : {Lines->Line1, Lines->Line2})
	{
		const FVector Along = (Line->GetStartPosition() - Line->GetEndPosition()).GetSafeNormal();
		EXPECT_TRUE(Line->GetStartTangent().Equals(Along, 1e-6)) << TCHAR_TO_UTF8(*Line->GetStartTangent().ToString());
		EXPECT_TRUE(Line->GetEndTangent().Equals(Along, 1e-6));
	}
	Lines->SetLinesScale(FVector2D(0.5, 2.0));
	EXPECT_EQ(Lines->Line1->GetEndScale(), FVector2D(0.5, 2.0));
	EXPECT_EQ(Lines->Line2->GetEndScale(), FVector2D(0.5, 2.0));

	// A negative scale flips an axis, its size does not count.
	Frame->SetWorldScale3D(FVector(-3, 1, 1));
	EXPECT_TRUE(AVornicPreviewLinesActor::ComputeLocalOffset(Frame, FVector(2, 0, 0), FVector(1)).Equals(FVector(0, -2, 0), 1e-6));
}

TEST(NotePinTest, TonesRepeatAndAPinKeepsItsMaterial)
{
	EXPECT_EQ(AVornicNotePin::ToneAt(5), AVornicNotePin::ToneAt(1));
	EXPECT_EQ(AVornicNotePin::ToneAt(-1), AVornicNotePin::ToneAt(3));
	EXPECT_EQ(AVornicNotePin::ToneAt(0), FLinearColor(0.45f, 0.78f, 1.0f, 1.0f));
	FPlayWorld World;
	AVornicNotePin* Pin = World.GetWorld()->SpawnActor<AVornicNotePin>();
	Pin->Place(FVector(1, 2, 3), AVornicNotePin::ToneAt(0));
	UMaterialInstanceDynamic* Tint = Pin->Tint;
	ASSERT_NE(Tint, nullptr);
	Pin->Place(FVector(4, 5, 6), AVornicNotePin::ToneAt(2));
	EXPECT_EQ(Pin->Tint, Tint);
	EXPECT_EQ(Pin->GetActorLocation(), FVector(4, 5, 6));
	EXPECT_EQ(Tint->K2_GetVectorParameterValue(TEXT("Color")), AVornicNotePin::ToneAt(2));
}
