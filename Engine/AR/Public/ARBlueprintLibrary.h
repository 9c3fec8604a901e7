// UARBlueprintLibrary: the game's calls to the AR session: start, pause and stop it, read its status,
// what it tracks, trace screen points against it, its light estimate, pins and alignment. Without an
// AR system every call does nothing and answers NotSupported, empty lists or null.
#pragma once

#include "CoreMinimal.h"
#include "ARTypes.h"
#include "Math/Vector2D.h"
#include "UObject/Object.h"
#include "ARBlueprintLibrary.generated.h"

class UARLightEstimate;
class UARPin;
class UARPlaneGeometry;
class UARSessionConfig;
class UARTrackedGeometry;

UCLASS()
class AR_API UARBlueprintLibrary : public UObject
{
	GENERATED_BODY()
public:
	static void StartARSession(UARSessionConfig* SessionConfig);
	static void PauseARSession();
	static void StopARSession();
	static FARSessionStatus GetARSessionStatus();
	static UARSessionConfig* GetSessionConfig();
	static bool IsSessionTypeSupported(EARSessionType SessionType);
	static bool IsARSupported();

	static TArray<UARTrackedGeometry*> GetAllGeometries();
	static TArray<UARPlaneGeometry*> GetAllTrackedPlanes();
	// Traces the screen point (viewport pixels) against what the session tracks; nearest first.
	static TArray<FARTraceResult> LineTraceTrackedObjects(const FVector2D ScreenCoord, bool bTestFeaturePoints = true, bool bTestGroundPlane = true,
		bool bTestPlaneExtents = true, bool bTestPlaneBoundaryPolygon = true);
	static TArray<FARTraceResult> LineTraceTrackedObjects3D(const FVector Start, const FVector End, bool bTestFeaturePoints = true,
		bool bTestGroundPlane = true, bool bTestPlaneExtents = true, bool bTestPlaneBoundaryPolygon = true);
	static UARLightEstimate* GetCurrentLightEstimate();

	static UARPin* PinComponent(const FTransform& PinToWorldTransform, UARTrackedGeometry* TrackedGeometry = nullptr, FName DebugName = NAME_None);
	static TArray<UARPin*> GetAllPins();
	static void RemovePin(UARPin* PinToRemove);

	static FTransform GetAlignmentTransform();
	static void SetAlignmentTransform(const FTransform& InAlignmentTransform);
};
