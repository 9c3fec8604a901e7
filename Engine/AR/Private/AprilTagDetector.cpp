#include "AprilTagDetector.h"

#include "ARLog.h"
#include "Math/RotationMatrix.h"
#include <cstring>

#include <apriltag/apriltag.h>
#include <apriltag/apriltag_pose.h>
#include <apriltag/common/image_u8.h>
#include <apriltag/common/matd.h>
#include <apriltag/common/zarray.h>
#include <apriltag/tag16h5.h>
#include <apriltag/tag25h9.h>
#include <apriltag/tag36h11.h>
#include <apriltag/tagCircle21h7.h>
#include <apriltag/tagCircle49h12.h>
#include <apriltag/tagCustom48h12.h>
#include <apriltag/tagStandard41h12.h>
#include <apriltag/tagStandard52h13.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace
{
	struct FFamilyEntry
	{
		const TCHAR* Name;
		apriltag_family_t* (*Create)();
		void (*Destroy)(apriltag_family_t*);
	};

	const FFamilyEntry GFamilies[] = {
		{TEXT("tag36h11"), &tag36h11_create, &tag36h11_destroy},
		{TEXT("tag25h9"), &tag25h9_create, &tag25h9_destroy},
		{TEXT("tag16h5"), &tag16h5_create, &tag16h5_destroy},
		{TEXT("tagStandard41h12"), &tagStandard41h12_create, &tagStandard41h12_destroy},
		{TEXT("tagStandard52h13"), &tagStandard52h13_create, &tagStandard52h13_destroy},
		{TEXT("tagCircle21h7"), &tagCircle21h7_create, &tagCircle21h7_destroy},
		{TEXT("tagCircle49h12"), &tagCircle49h12_create, &tagCircle49h12_destroy},
		{TEXT("tagCustom48h12"), &tagCustom48h12_create, &tagCustom48h12_destroy},
	};

	const FFamilyEntry* FindFamily(const FString& Name)
	{
		for (const FFamilyEntry& Entry : GFamilies)
		{
			if (Name.Equals(Entry.Name, ESearchCase::CaseSensitive))
			{
				return &Entry;
			}
		}
		return nullptr;
	}

	// Camera axes of the estimator (x right, y down, z forward) to the engine's (X forward, Y right,
	// Z up), in centimetres from metres.
	FVector CameraToEngine(double X, double Y, double Z)
	{
		return FVector(Z, X, -Y);
	}
}

FAprilTagCameraIntrinsics FAprilTagCameraIntrinsics::FromHorizontalFOV(double HorizontalFOVDegrees, int32 Width, int32 Height)
{
	FAprilTagCameraIntrinsics Result;
	if (!FMath::IsFinite(HorizontalFOVDegrees) || HorizontalFOVDegrees <= 0.0 || HorizontalFOVDegrees >= 180.0 || Width <= 0 || Height <= 0)
	{
		return Result;
	}
	const double Focal = 0.5 * double(Width) / std::tan(FMath::DegreesToRadians(HorizontalFOVDegrees) * 0.5);
	Result.Fx = Focal;
	Result.Fy = Focal;
	Result.Cx = 0.5 * double(Width);
	Result.Cy = 0.5 * double(Height);
	return Result;
}

bool FAprilTagCameraIntrinsics::IsValid() const
{
	return FMath::IsFinite(Fx) && FMath::IsFinite(Fy) && FMath::IsFinite(Cx) && FMath::IsFinite(Cy) && Fx > 0.0 && Fy > 0.0;
}

struct FAprilTagDetector::FImpl
{
	const FFamilyEntry* Entry = nullptr;
	apriltag_family_t* TagFamily = nullptr;
	apriltag_detector_t* Detector = nullptr;
	int32 MaxHamming = 2;
	float MinDecisionMargin = 0.0f;
	// The detector keeps per-frame state: one detection at a time.
	std::mutex Mutex;

	~FImpl()
	{
		if (Detector != nullptr)
		{
			apriltag_detector_destroy(Detector);
		}
		if (TagFamily != nullptr)
		{
			Entry->Destroy(TagFamily);
		}
	}
};

FAprilTagDetector::FAprilTagDetector(const FString& InFamily) : Family(InFamily), Impl(std::make_unique<FImpl>())
{
	Impl->Entry = FindFamily(InFamily);
	if (Impl->Entry == nullptr)
	{
		UE_LOG(LogAR, Warning, TEXT("Unknown AprilTag family \"%s\""), *InFamily);
		return;
	}
	Impl->TagFamily = Impl->Entry->Create();
	Impl->Detector = apriltag_detector_create();
	// Detection runs on the caller's thread (no worker threads).
	Impl->Detector->nthreads = 1;
	Impl->Detector->quad_decimate = 1.0f;
	Impl->Detector->quad_sigma = 0.0f;
	Impl->Detector->refine_edges = true;
	apriltag_detector_add_family_bits(Impl->Detector, Impl->TagFamily, 2);
}

FAprilTagDetector::~FAprilTagDetector() = default;

bool FAprilTagDetector::IsValid() const
{
	return Impl->Detector != nullptr;
}

bool FAprilTagDetector::IsKnownFamily(const FString& InFamily)
{
	return FindFamily(InFamily) != nullptr;
}

void FAprilTagDetector::SetQuadDecimate(float InQuadDecimate)
{
	if (IsValid() && FMath::IsFinite(InQuadDecimate))
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->Detector->quad_decimate = FMath::Clamp(InQuadDecimate, 1.0f, 8.0f);
	}
}

void FAprilTagDetector::SetMaxHamming(int32 InMaxHamming)
{
	Impl->MaxHamming = FMath::Clamp(InMaxHamming, 0, 2);
}

void FAprilTagDetector::SetMinDecisionMargin(float InMinDecisionMargin)
{
	Impl->MinDecisionMargin = FMath::IsFinite(InMinDecisionMargin) ? FMath::Max(0.0f, InMinDecisionMargin) : 0.0f;
}

int32 FAprilTagDetector::GetNumCodes() const
{
	return Impl->TagFamily != nullptr ? int32(Impl->TagFamily->ncodes) : 0;
}

bool FAprilTagDetector::RenderTag(int32 Id, TArray<uint8>& OutPixels, int32& OutSide) const
{
	OutPixels.Reset();
	OutSide = 0;
	if (!IsValid() || Id < 0 || Id >= GetNumCodes())
	{
		return false;
	}
	image_u8_t* Image = apriltag_to_image(Impl->TagFamily, Id);
	if (Image == nullptr)
	{
		return false;
	}
	OutSide = Image->width;
	OutPixels.SetNumUninitialized(Image->width * Image->height);
	for (int32 Y = 0; Y < Image->height; ++Y)
	{
		for (int32 X = 0; X < Image->width; ++X)
		{
			OutPixels[Y * Image->width + X] = Image->buf[Y * Image->stride + X];
		}
	}
	// The library's image is its header and its pixels, each allocated (its own destroy function
	// is not exported).
	std::free(Image->buf);
	std::free(Image);
	return true;
}

bool FAprilTagDetector::Detect(const uint8* Pixels, int32 Width, int32 Height, int32 Stride, TArray<FAprilTagDetection>& OutDetections,
	const FAprilTagCameraIntrinsics* Intrinsics, double TagSizeCm) const
{
	OutDetections.Reset();
	if (!IsValid())
	{
		return false;
	}
	if (Pixels == nullptr || Width <= 0 || Height <= 0 || Width > AprilTagMaxFrameSide || Height > AprilTagMaxFrameSide || Stride < Width)
	{
		UE_LOG(LogAR, Warning, TEXT("AprilTag frame refused: %d x %d pixels, stride %d"), Width, Height, Stride);
		return false;
	}
	const bool bPose = Intrinsics != nullptr && Intrinsics->IsValid() && FMath::IsFinite(TagSizeCm) && TagSizeCm > 0.0;

	std::lock_guard<std::mutex> Lock(Impl->Mutex);
	// The detector gets its own copy of the frame (it may work on the buffer it is given), rows
	// padded as the library lays out its own images.
	const int32 PaddedStride = (Width + 95) / 96 * 96;
	TArray<uint8> Copy;
	Copy.SetNumZeroed(PaddedStride * Height);
	for (int32 Y = 0; Y < Height; ++Y)
	{
		std::memcpy(Copy.GetData() + size_t(Y) * size_t(PaddedStride), Pixels + size_t(Y) * size_t(Stride), size_t(Width));
	}
	image_u8_t Image = {Width, Height, PaddedStride, Copy.GetData()};
	zarray_t* Found = apriltag_detector_detect(Impl->Detector, &Image);
	if (Found == nullptr)
	{
		return true;
	}
	for (int I = 0; I < zarray_size(Found); ++I)
	{
		apriltag_detection_t* Raw = nullptr;
		zarray_get(Found, I, &Raw);
		if (Raw == nullptr || Raw->hamming > Impl->MaxHamming || Raw->decision_margin < Impl->MinDecisionMargin)
		{
			continue;
		}
		FAprilTagDetection& Detection = OutDetections.AddDefaulted_GetRef();
		Detection.Id = Raw->id;
		Detection.Hamming = Raw->hamming;
		Detection.DecisionMargin = Raw->decision_margin;
		Detection.Center = FVector2D(Raw->c[0], Raw->c[1]);
		for (int32 Corner = 0; Corner < 4; ++Corner)
		{
			Detection.Corners[Corner] = FVector2D(Raw->p[Corner][0], Raw->p[Corner][1]);
		}
		if (!bPose)
		{
			continue;
		}
		apriltag_detection_info_t Info;
		Info.det = Raw;
		Info.tagsize = TagSizeCm / 100.0;
		Info.fx = Intrinsics->Fx;
		Info.fy = Intrinsics->Fy;
		Info.cx = Intrinsics->Cx;
		Info.cy = Intrinsics->Cy;
		apriltag_pose_t Pose;
		Pose.R = nullptr;
		Pose.t = nullptr;
		const double Error = estimate_tag_pose(&Info, &Pose);
		if (Pose.R != nullptr && Pose.t != nullptr)
		{
			// The estimator's tag frame: x right, y down, z into the tag. Ours: X to the top edge,
			// Y to the right edge, Z out of the face; each axis carried into engine camera axes.
			auto Column = [&Pose](int32 C) { return CameraToEngine(MATD_EL(Pose.R, 0, C), MATD_EL(Pose.R, 1, C), MATD_EL(Pose.R, 2, C)); };
			// (Y, the right edge, follows from the other two.)
			const FVector AxisX = -Column(1);
			const FVector AxisZ = -Column(2);
			const FVector Location = CameraToEngine(MATD_EL(Pose.t, 0, 0), MATD_EL(Pose.t, 1, 0), MATD_EL(Pose.t, 2, 0)) * 100.0;
			const FQuat Rotation = FRotationMatrix::MakeFromXZ(AxisX, AxisZ).ToQuat();
			if (!Location.ContainsNaN() && !Rotation.ContainsNaN() && FMath::IsFinite(Error))
			{
				Detection.bHasPose = true;
				Detection.TagToCamera = FTransform(Rotation, Location);
				Detection.PoseError = Error;
			}
		}
		// The library's matrices are single allocations (its own destroy function is not exported).
		std::free(Pose.R);
		std::free(Pose.t);
	}
	apriltag_detections_destroy(Found);
	return true;
}

bool FAprilTagDetector::DetectColor(const TArray<FColor>& Pixels, int32 Width, int32 Height, TArray<FAprilTagDetection>& OutDetections,
	const FAprilTagCameraIntrinsics* Intrinsics, double TagSizeCm) const
{
	OutDetections.Reset();
	if (Width <= 0 || Height <= 0 || Width > AprilTagMaxFrameSide || Height > AprilTagMaxFrameSide || int64(Pixels.Num()) != int64(Width) * int64(Height))
	{
		UE_LOG(LogAR, Warning, TEXT("AprilTag frame refused: %d x %d pixels with %d colours"), Width, Height, Pixels.Num());
		return false;
	}
	TArray<uint8> Grey;
	ToGrey(Pixels, Grey);
	return Detect(Grey.GetData(), Width, Height, Width, OutDetections, Intrinsics, TagSizeCm);
}

void FAprilTagDetector::ToGrey(const TArray<FColor>& Pixels, TArray<uint8>& OutGrey)
{
	OutGrey.SetNumUninitialized(Pixels.Num());
	for (int32 I = 0; I < Pixels.Num(); ++I)
	{
		const FColor& C = Pixels[I];
		OutGrey[I] = uint8((299u * C.R + 587u * C.G + 114u * C.B + 500u) / 1000u);
	}
}
