// FScriptedARSystem: an AR session that plays an FARScript: planes and feature points appear, change
// and go at the session's running time; light estimates change; the session can fail (and resumes
// when started again). Traces from the screen go through the first local player's view.
//
// JSON form (every member optional; lengths in centimetres in the session's tracking space):
//   { "supported": true, "permissionGranted": true, "sessionTypes": ["World", "Orientation"],
//     "timeline": [
//       { "time": 0.5, "plane": { "id": "floor", "location": [100, 0, -140], "rotation": [0, 0, 0],
//                                 "center": [0, 0, 0], "extent": [50, 25], "orientation": "Horizontal",
//                                 "boundary": [[-50, -25], [50, -25], [50, 25], [-50, 25]] } },
//       { "time": 3, "plane": { "id": "floor", "remove": true } },
//       { "time": 1, "point": { "id": "p1", "location": [120, 10, -140] } },
//       { "time": 0, "light": { "lumens": 1000, "kelvin": 6500 } },
//       { "time": 5, "session": { "status": "FatalError", "info": "camera lost" } } ] }
// Times are seconds of running session. A plane's local Z axis is its normal; "extent" holds the
// half sizes along local X and Y.
#pragma once

#include "CoreMinimal.h"
#include "ARSystemSupport.h"
#include "ARTypes.h"
#include "Tickable.h"
#include "UObject/WeakObjectPtr.h"

class UARBasicLightEstimate;
class UARPlaneGeometry;
class UARTrackedPoint;

// The largest script accepted, and the most points a boundary polygon may have.
constexpr int64 ARScriptMaxFileBytes = 16 * 1024 * 1024;
constexpr int32 ARScriptMaxEntries = 200000;
constexpr int32 ARScriptMaxBoundaryPoints = 1024;

struct AR_API FARScriptPlaneKey
{
	double Time = 0.0;
	FName Id;
	bool bRemove = false;
	FTransform LocalToTracking = FTransform::Identity;
	FVector Center = FVector::ZeroVector;
	FVector Extent = FVector::ZeroVector;
	TArray<FVector> Boundary;
	EARPlaneOrientation Orientation = EARPlaneOrientation::Horizontal;
	EARTrackingState State = EARTrackingState::Tracking;
};

struct AR_API FARScriptPointKey
{
	double Time = 0.0;
	FName Id;
	bool bRemove = false;
	FVector Location = FVector::ZeroVector;
};

struct AR_API FARScriptLightKey
{
	double Time = 0.0;
	float Lumens = 1000.0f;
	float Kelvin = 6500.0f;
};

struct AR_API FARScriptSessionKey
{
	double Time = 0.0;
	EARSessionStatus Status = EARSessionStatus::FatalError;
	FString Info;
};

class AR_API FARScript
{
public:
	bool bSupported = true;
	bool bPermissionGranted = true;
	TArray<EARSessionType> SessionTypes = {EARSessionType::World, EARSessionType::Orientation};

	TArray<FARScriptPlaneKey> PlaneKeys;
	TArray<FARScriptPointKey> PointKeys;
	TArray<FARScriptLightKey> LightKeys;
	TArray<FARScriptSessionKey> SessionKeys;

	static bool ParseJson(const FString& Text, FARScript& OutScript, FString& OutError);
	static bool LoadFile(const FString& Path, FARScript& OutScript, FString& OutError);

	// Building from code; each refuses (false, one log line) non-finite or negative values.
	bool AddPlane(double Time, FName Id, const FTransform& LocalToTracking, const FVector2D& Extent,
		EARPlaneOrientation Orientation = EARPlaneOrientation::Horizontal, const TArray<FVector>& Boundary = TArray<FVector>(),
		const FVector& Center = FVector::ZeroVector);
	bool RemovePlane(double Time, FName Id);
	bool AddFeaturePoint(double Time, FName Id, const FVector& Location);
	bool RemoveFeaturePoint(double Time, FName Id);
	bool AddLight(double Time, float Lumens, float Kelvin);
	// The session stops running at Time with this status (FatalError or Other).
	bool AddSessionFailure(double Time, EARSessionStatus Status, const FString& Info);
};

class AR_API FScriptedARSystem final : public IARSystemSupport, public FTickableGameObject
{
public:
	// A feature point counts as hit within this distance of the ray (centimetres).
	static constexpr float FeaturePointHitRadius = 2.0f;
	// Screen traces reach this far (centimetres).
	static constexpr float ScreenTraceLength = 100000.0f;

	explicit FScriptedARSystem(const FARScript& InScript);
	~FScriptedARSystem() override;
	FScriptedARSystem(const FScriptedARSystem&) = delete;
	FScriptedARSystem& operator=(const FScriptedARSystem&) = delete;

	// Makes a system for the script the engine's AR system (replacing an installed scripted one).
	static TSharedPtr<FScriptedARSystem, ESPMode::ThreadSafe> Install(const FARScript& Script);
	static FScriptedARSystem* GetInstalled();
	void Uninstall();

	FARScript& GetScript() { return Script; }
	// Seconds the session has run.
	double GetSessionTime() const { return SessionTime; }
	// Advances the running session (the engine does it every frame).
	void AdvanceSession(double DeltaSeconds);

	// IARSystemSupport
	void OnStartARSession(UARSessionConfig* SessionConfig) override;
	void OnPauseARSession() override;
	void OnStopARSession() override;
	FARSessionStatus OnGetARSessionStatus() const override { return Status; }
	UARSessionConfig* OnGetSessionConfig() const override;
	bool OnIsSessionTypeSupported(EARSessionType SessionType) const override;
	TArray<UARTrackedGeometry*> OnGetAllTrackedGeometries() const override;
	TArray<FARTraceResult> OnLineTraceTrackedObjects(const UObject* WorldContext, const FVector2D ScreenCoord, int32 TraceChannels) override;
	TArray<FARTraceResult> OnLineTraceTrackedObjects3D(const FVector& Start, const FVector& End, int32 TraceChannels) override;
	UARLightEstimate* OnGetCurrentLightEstimate() const override;
	UARPin* OnPinComponent(const FTransform& PinToWorld, UARTrackedGeometry* TrackedGeometry, FName DebugName) override;
	TArray<UARPin*> OnGetAllPins() const override;
	void OnRemovePin(UARPin* Pin) override;
	FTransform GetAlignmentTransform() const override { return Alignment; }
	void SetAlignmentTransform(const FTransform& InAlignmentTransform) override;

	// FTickableGameObject
	void Tick(float DeltaTime) override;
	TStatId GetStatId() const override { return TStatId(); }
	bool IsTickableWhenPaused() const override { return false; }

private:
	// Applies every key up to the session time (from the first not yet applied).
	void ApplyKeys();
	// Forgets every tracked geometry (they stop being tracked).
	void ClearGeometries();
	// A geometry or pin the session no longer tracks stays alive (its holders may still read it)
	// until the system goes.
	void Retire(UARTrackedGeometry* Geometry);
	bool WantsPlane(EARPlaneOrientation Orientation) const;

	FARScript Script;
	FARSessionStatus Status;
	double SessionTime = 0.0;
	FTransform Alignment = FTransform::Identity;
	// Keys applied so far, per track.
	int32 NextPlaneKey = 0;
	int32 NextPointKey = 0;
	int32 NextLightKey = 0;
	int32 NextSessionKey = 0;

	// Objects are kept alive (rooted) while the system holds them.
	TWeakObjectPtr<UARSessionConfig> Config;
	TMap<FName, UARPlaneGeometry*> Planes;
	TMap<FName, UARTrackedPoint*> Points;
	TArray<FName> GeometryOrder;
	TArray<UObject*> Retired;
	UARBasicLightEstimate* Light = nullptr;
	bool bHasLight = false;
	TArray<UARPin*> Pins;
};
