// AprilTag tracking: tags drawn by the family's own code images into pinhole-camera pictures are
// found with their ids and poses; the tracker reports each tag's world transform every frame it is
// seen, calls a listener's functions by name, reports a loss after missed frames, and refuses bad
// frames and camera poses.
#include "ARTestTypes.h"
#include "Components/SceneComponent.h"
#include "AprilTagDetector.h"
#include "AprilTagTrackerComponent.h"
#include "Math/RotationMatrix.h"
#include "Tests/GameplayTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	struct FSceneTag
	{
		int32 Id = 0;
		FTransform TagToWorld;
		double SizeCm = 10.0;
	};

	// A grey picture of the tags as a pinhole camera (engine axes: X forward) sees them on a
	// mid-grey background, four samples a pixel.
	TArray<uint8> RenderView(const FAprilTagDetector& Family, int32 Width, int32 Height, const FAprilTagCameraIntrinsics& Camera,
		const FTransform& CameraToWorld, const TArray<FSceneTag>& Tags)
	{
		struct FTagImage
		{
			TArray<uint8> Pixels;
			int32 Side = 0;
		};
		TArray<FTagImage> Images;
		for (const FSceneTag& Tag : Tags)
		{
			FTagImage& Image = Images.AddDefaulted_GetRef();
			EXPECT_TRUE(Family.RenderTag(Tag.Id, Image.Pixels, Image.Side));
		}
		TArray<uint8> Picture;
		Picture.SetNumUninitialized(Width * Height);
		for (int32 V = 0; V < Height; ++V)
		{
			for (int32 U = 0; U < Width; ++U)
			{
				int32 Sum = 0;
				for (int32 S = 0; S < 4; ++S)
				{
					const double X = (U + 0.25 + 0.5 * (S % 2) - Camera.Cx) / Camera.Fx;
					const double Y = (V + 0.25 + 0.5 * (S / 2) - Camera.Cy) / Camera.Fy;
					const FVector Direction = CameraToWorld.TransformVectorNoScale(FVector(1.0, X, -Y));
					const FVector Origin = CameraToWorld.GetLocation();
					int32 Value = 128;
					double Nearest = 1e30;
					for (int32 T = 0; T < Tags.Num(); ++T)
					{
						const FTransform& Frame = Tags[T].TagToWorld;
						const FVector Normal = Frame.GetRotation().GetUpVector();
						const double Denominator = FVector::DotProduct(Direction, Normal);
						if (std::abs(Denominator) < 1e-9)
						{
							continue;
						}
						const double Along = FVector::DotProduct(Frame.GetLocation() - Origin, Normal) / Denominator;
						if (Along <= 0.0 || Along >= Nearest)
						{
							continue;
						}
						// Tag frame: X to the top edge, Y to the right edge. The black square is the
						// image less its one-cell white border.
						const FVector Local = Frame.InverseTransformPositionNoScale(Origin + Direction * Along);
						const int32 Side = Images[T].Side;
						const double Cell = Tags[T].SizeCm / double(Side - 2);
						const double Half = 0.5 * Cell * Side;
						const int32 Row = int32(std::floor((Half - Local.X) / Cell));
						const int32 Column = int32(std::floor((Local.Y + Half) / Cell));
						if (Row < 0 || Row >= Side || Column < 0 || Column >= Side)
						{
							continue;
						}
						Nearest = Along;
						Value = Images[T].Pixels[Row * Side + Column];
					}
					Sum += Value;
				}
				Picture[V * Width + U] = uint8(Sum / 4);
			}
		}
		return Picture;
	}

	constexpr int32 Width = 640;
	constexpr int32 Height = 480;

	void ExpectPose(const FTransform& Actual, const FTransform& Expected, const char* What)
	{
		EXPECT_LT(FVector::Dist(Actual.GetLocation(), Expected.GetLocation()), 1.5) << What << " at " << TCHAR_TO_UTF8(*Actual.GetLocation().ToString());
		const double Angle = FMath::RadiansToDegrees(Actual.GetRotation().AngularDistance(Expected.GetRotation()));
		EXPECT_LT(Angle, 3.0) << What << " turned " << TCHAR_TO_UTF8(*Actual.Rotator().ToString());
	}
}

TEST(AprilTagDetector, FindsEveryTagOfAFlatPictureById)
{
	FAprilTagDetector Detector;
	ASSERT_TRUE(Detector.IsValid());
	EXPECT_EQ(Detector.GetNumCodes(), 587);
	const FAprilTagCameraIntrinsics Camera = FAprilTagCameraIntrinsics::FromHorizontalFOV(60.0, Width, Height);
	// Three tags side by side 1 m ahead, facing the camera upright.
	const FQuat Facing = FRotationMatrix::MakeFromXZ(FVector(0, 0, 1), FVector(-1, 0, 0)).ToQuat();
	const TArray<FSceneTag> Tags = {{586, FTransform(Facing, FVector(100, -25, 0))}, {0, FTransform(Facing, FVector(100, 0, 0))},
		{7, FTransform(Facing, FVector(100, 25, 0))}};
	const TArray<uint8> Picture = RenderView(Detector, Width, Height, Camera, FTransform::Identity, Tags);

	TArray<FAprilTagDetection> Found;
	ASSERT_TRUE(Detector.Detect(Picture.GetData(), Width, Height, Width, Found));
	ASSERT_EQ(Found.Num(), 3);
	Found.Sort([](const FAprilTagDetection& A, const FAprilTagDetection& B) { return A.Center.X < B.Center.X; });
	EXPECT_EQ(Found[0].Id, 586);
	EXPECT_EQ(Found[1].Id, 0);
	EXPECT_EQ(Found[2].Id, 7);
	for (const FAprilTagDetection& Tag : Found)
	{
		EXPECT_EQ(Tag.Hamming, 0);
		EXPECT_FALSE(Tag.bHasPose) << "no pose without intrinsics and a size";
		EXPECT_NEAR(Tag.Center.Y, Height / 2.0, 1.0);
	}
	EXPECT_NEAR(Found[1].Center.X, Width / 2.0, 1.0);

	// Another family's detector reads none of them; an unknown family is refused.
	FAprilTagDetector Other(TEXT("tag25h9"));
	ASSERT_TRUE(Other.Detect(Picture.GetData(), Width, Height, Width, Found));
	EXPECT_TRUE(Found.IsEmpty());
	FAprilTagDetector Unknown(TEXT("tag99h99"));
	EXPECT_FALSE(Unknown.IsValid());
	EXPECT_FALSE(Unknown.Detect(Picture.GetData(), Width, Height, Width, Found));
	TArray<uint8> Image;
	int32 Side = 0;
	EXPECT_FALSE(Detector.RenderTag(587, Image, Side));
	EXPECT_FALSE(Detector.RenderTag(-1, Image, Side));
}

TEST(AprilTagDetector, PosesComeBackInEngineAxesAndCentimetres)
{
	FAprilTagDetector Detector;
	const FAprilTagCameraIntrinsics Camera = FAprilTagCameraIntrinsics::FromHorizontalFOV(70.0, Width, Height);
	struct FCase
	{
		const char* What;
		FTransform CameraToWorld;
		FTransform TagToWorld;
		double SizeCm;
	};
	const FQuat Facing = FRotationMatrix::MakeFromXZ(FVector(0, 0, 1), FVector(-1, 0, 0)).ToQuat();
	const FCase Cases[] = {
		{"upright, facing the camera", FTransform::Identity, FTransform(Facing, FVector(80, 5, -3)), 12.0},
		{"on the floor, top turned 30 degrees", FTransform(FRotator(-40, 0, 0), FVector(0, 0, 0)), FTransform(FRotator(0, 30, 0), FVector(110, 10, -90)), 16.0},
		{"on a wall, seen from aside", FTransform(FRotator(0, 90, 0), FVector(500, 300, 150)),
			FTransform(FRotationMatrix::MakeFromXZ(FVector(0, 0, 1), FVector(-0.5, -0.8660254, 0)).ToQuat(), FVector(520, 400, 160)), 14.0},
	};
	for (const FCase& Case : Cases)
	{
		const TArray<uint8> Picture = RenderView(Detector, Width, Height, Camera, Case.CameraToWorld, {{42, Case.TagToWorld, Case.SizeCm}});
		TArray<FAprilTagDetection> Found;
		ASSERT_TRUE(Detector.Detect(Picture.GetData(), Width, Height, Width, Found, &Camera, Case.SizeCm)) << Case.What;
		ASSERT_EQ(Found.Num(), 1) << Case.What;
		EXPECT_EQ(Found[0].Id, 42);
		ASSERT_TRUE(Found[0].bHasPose) << Case.What;
		ExpectPose(Found[0].TagToCamera * Case.CameraToWorld, Case.TagToWorld, Case.What);
	}
}

TEST(AprilTagTracker, ReportsEachSeenTagAndItsLossByName)
{
	FGameplayTestWorld Test;
	Test.BeginPlay();
	UWorld* World = Test.GetWorld();
	AActor* Camera = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, FActorSpawnParameters());
	ASSERT_NE(Camera, nullptr);
	USceneComponent* Root = NewObject<USceneComponent>(Camera);
	Camera->SetRootComponent(Root);
	Root->RegisterComponent();
	Camera->SetActorLocationAndRotation(FVector(0, 0, 160), FRotator(-40, 0, 0));
	UAprilTagTrackerComponent* Tracker = NewObject<UAprilTagTrackerComponent>(Camera);
	Tracker->RegisterComponent();
	ATagListener* Listener = World->SpawnActor<ATagListener>(ATagListener::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, FActorSpawnParameters());
	ASSERT_NE(Listener, nullptr);
	Tracker->EventTarget = Listener;
	Tracker->TagSizeCm = 16.0f;
	Tracker->HorizontalFOV = 70.0f;
	Tracker->LostAfterFrames = 2;

	// The camera is the owner actor (no camera component); the tag lies on the floor ahead.
	const FAprilTagCameraIntrinsics Intrinsics = FAprilTagCameraIntrinsics::FromHorizontalFOV(70.0, Width, Height);
	const FTransform TagToWorld(FRotator(0, -20, 0), FVector(130, -10, 0));
	FAprilTagDetector Painter;
	const TArray<uint8> Seen = RenderView(Painter, Width, Height, Intrinsics, Camera->GetActorTransform(), {{5, TagToWorld, 16.0}});
	const TArray<uint8> Empty = RenderView(Painter, Width, Height, Intrinsics, Camera->GetActorTransform(), {});

	ASSERT_TRUE(Tracker->ProcessFrame(Seen.GetData(), Width, Height, Width));
	ASSERT_TRUE(Tracker->ProcessFrame(Seen.GetData(), Width, Height, Width));
	EXPECT_EQ(Listener->Acquired, TArray<int32>({5, 5}));
	ExpectPose(Listener->LastTransform, TagToWorld, "reported");
	EXPECT_EQ(Tracker->GetTrackedTagIds(), TArray<int32>({5}));

	ASSERT_TRUE(Tracker->ProcessFrame(Empty.GetData(), Width, Height, Width));
	EXPECT_TRUE(Listener->Lost.IsEmpty()) << "one missed frame is not a loss";
	ASSERT_TRUE(Tracker->ProcessFrame(Seen.GetData(), Width, Height, Width));
	ASSERT_TRUE(Tracker->ProcessFrame(Empty.GetData(), Width, Height, Width));
	ASSERT_TRUE(Tracker->ProcessFrame(Empty.GetData(), Width, Height, Width));
	EXPECT_EQ(Listener->Lost, TArray<int32>({5}));
	EXPECT_EQ(Listener->Acquired.Num(), 3);
	EXPECT_TRUE(Tracker->GetTrackedTagIds().IsEmpty());
	ASSERT_TRUE(Tracker->ProcessFrame(Empty.GetData(), Width, Height, Width));
	EXPECT_EQ(Listener->Lost.Num(), 1) << "a loss is reported once";

	// A frame may bring its camera pose; resetting loses what is tracked.
	ASSERT_TRUE(Tracker->ProcessFrame(Seen.GetData(), Width, Height, Width, Camera->GetActorTransform() * FTransform(FVector(0, 0, 100))));
	FTransform Moved;
	ASSERT_TRUE(Tracker->GetLastTagTransform(5, Moved));
	EXPECT_NEAR(Moved.GetLocation().Z, TagToWorld.GetLocation().Z + 100.0, 1.5);
	Tracker->ResetTracking();
	EXPECT_EQ(Listener->Lost.Num(), 2);

	// Functions of the right names and the wrong shapes are not called.
	AMisshapenTagListener* Misshapen = World->SpawnActor<AMisshapenTagListener>(AMisshapenTagListener::StaticClass(), FVector::ZeroVector,
		FRotator::ZeroRotator, FActorSpawnParameters());
	Tracker->EventTarget = Misshapen;
	ASSERT_TRUE(Tracker->ProcessFrame(Seen.GetData(), Width, Height, Width));
	Tracker->ResetTracking();
	EXPECT_TRUE(Misshapen->Calls.IsEmpty());
}

TEST(AprilTagTracker, BadFramesAndPosesAreRefused)
{
	UAprilTagTrackerComponent* Tracker = NewObject<UAprilTagTrackerComponent>();
	TArray<uint8> Pixels;
	Pixels.SetNumZeroed(64 * 64);
	struct FCase
	{
		const uint8* Data;
		int32 Width;
		int32 Height;
		int32 Stride;
	};
	const FCase Cases[] = {
		{nullptr, 64, 64, 64},
		{Pixels.GetData(), 0, 64, 64},
		{Pixels.GetData(), 64, -1, 64},
		{Pixels.GetData(), 64, 64, 63},
		{Pixels.GetData(), AprilTagMaxFrameSide + 1, 1, AprilTagMaxFrameSide + 1},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(Tracker->ProcessFrame(Case.Data, Case.Width, Case.Height, Case.Stride)) << Case.Width << "x" << Case.Height << "/" << Case.Stride;
	}
	EXPECT_TRUE(Tracker->ProcessFrame(Pixels.GetData(), 64, 64, 64));
	EXPECT_FALSE(Tracker->ProcessFrame(Pixels.GetData(), 64, 64, 64, FTransform(FVector(NAN, 0, 0))));
	TArray<FColor> Colours;
	Colours.SetNumZeroed(64 * 63);
	EXPECT_FALSE(Tracker->ProcessColorFrame(Colours, 64, 64));
	Colours.SetNumZeroed(64 * 64);
	EXPECT_TRUE(Tracker->ProcessColorFrame(Colours, 64, 64));

	// Intrinsics that are not finite or not positive are refused; a bad field of view gives no pose.
	Tracker->SetCameraIntrinsics(FAprilTagCameraIntrinsics{NAN, 100, 32, 32});
	Tracker->SetCameraIntrinsics(FAprilTagCameraIntrinsics{-5, 100, 32, 32});
	EXPECT_FALSE(FAprilTagCameraIntrinsics::FromHorizontalFOV(180.0, 64, 64).IsValid());
	EXPECT_FALSE(FAprilTagCameraIntrinsics::FromHorizontalFOV(NAN, 64, 64).IsValid());
	Tracker->TagFamily = TEXT("nonsense");
	EXPECT_FALSE(Tracker->ProcessFrame(Pixels.GetData(), 64, 64, 64));
}
