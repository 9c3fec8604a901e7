// FAprilTagDetector: finds AprilTag markers in 8-bit grey camera frames and, given the camera's
// pinhole intrinsics and the printed tag's edge length, estimates each tag's pose relative to the
// camera in engine terms (centimetres; camera frame X forward, Y right, Z up).
//
// A tag's own frame: X points to the printed tag's top edge, Y to its right edge, Z out of its
// printed face (a tag lying on the floor with its top toward +X has the world's axes).
#pragma once

#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "Math/Vector2D.h"

#include <memory>

// The largest frame accepted (pixels along either side).
constexpr int32 AprilTagMaxFrameSide = 8192;

struct AR_API FAprilTagCameraIntrinsics
{
	// Focal lengths and principal point in pixels.
	double Fx = 0.0;
	double Fy = 0.0;
	double Cx = 0.0;
	double Cy = 0.0;

	// Square pixels and the principal point at the image centre, for a horizontal field of view.
	static FAprilTagCameraIntrinsics FromHorizontalFOV(double HorizontalFOVDegrees, int32 Width, int32 Height);
	// Finite, positive focal lengths and a finite principal point.
	bool IsValid() const;
};

struct AR_API FAprilTagDetection
{
	int32 Id = INDEX_NONE;
	// Bits corrected to read the code, and the detector's confidence (higher is better).
	int32 Hamming = 0;
	float DecisionMargin = 0.0f;
	// Pixel positions: the centre and the corners, counter-clockwise in the image from the tag's
	// bottom-left corner.
	FVector2D Center = FVector2D::ZeroVector;
	FVector2D Corners[4];
	// The tag's frame in the camera's frame (engine axes, centimetres), when a pose was asked for.
	bool bHasPose = false;
	FTransform TagToCamera = FTransform::Identity;
	// The pose's reprojection error (the estimator's object-space error).
	double PoseError = 0.0;
};

class AR_API FAprilTagDetector
{
public:
	// Families by their published names: tag36h11 (the default), tag25h9, tag16h5, tagStandard41h12,
	// tagStandard52h13, tagCircle21h7, tagCircle49h12, tagCustom48h12.
	explicit FAprilTagDetector(const FString& Family = TEXT("tag36h11"));
	~FAprilTagDetector();
	FAprilTagDetector(const FAprilTagDetector&) = delete;
	FAprilTagDetector& operator=(const FAprilTagDetector&) = delete;

	// False for an unknown family (every detection then finds nothing).
	bool IsValid() const;
	FString GetFamily() const { return Family; }
	static bool IsKnownFamily(const FString& Family);

	// Detector settings: frames are searched at 1/QuadDecimate resolution (1 or more; faster, less
	// range), codes with more than MaxHamming corrected bits or a decision margin below
	// MinDecisionMargin are dropped.
	void SetQuadDecimate(float InQuadDecimate);
	void SetMaxHamming(int32 InMaxHamming);
	void SetMinDecisionMargin(float InMinDecisionMargin);

	// Finds the tags of one frame (Stride bytes per row, at least Width). Without valid intrinsics
	// or a positive finite tag size no pose is estimated. False, with nothing found and one log
	// line, for a bad frame (no pixels, sizes out of 1..AprilTagMaxFrameSide, stride below width).
	bool Detect(const uint8* Pixels, int32 Width, int32 Height, int32 Stride, TArray<FAprilTagDetection>& OutDetections,
		const FAprilTagCameraIntrinsics* Intrinsics = nullptr, double TagSizeCm = 0.0) const;
	// The same for a colour frame (converted to grey by luma).
	bool DetectColor(const TArray<FColor>& Pixels, int32 Width, int32 Height, TArray<FAprilTagDetection>& OutDetections,
		const FAprilTagCameraIntrinsics* Intrinsics = nullptr, double TagSizeCm = 0.0) const;

	// Grey by luma, one byte a colour.
	static void ToGrey(const TArray<FColor>& Pixels, TArray<uint8>& OutGrey);

	// The family's printable image of a tag (one byte a pixel, black 0 and white 255, including its
	// white border), row by row from the top; false for an id the family does not have.
	bool RenderTag(int32 Id, TArray<uint8>& OutPixels, int32& OutSide) const;
	// How many codes the family has.
	int32 GetNumCodes() const;

private:
	struct FImpl;
	FString Family;
	std::unique_ptr<FImpl> Impl;
};
