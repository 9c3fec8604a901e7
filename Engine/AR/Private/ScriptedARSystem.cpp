#include "ScriptedARSystem.h"

#include "ARLightEstimate.h"
#include "ARLog.h"
#include "ARSessionConfig.h"
#include "ARTrackable.h"
#include "Algo/AlgoBase.h"
#include "Algo/Sort.h"
#include "Dom/JsonObject.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "Misc/CappedFile.h"
#include "Misc/FileHelper.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	FScriptedARSystem* GInstalledAR = nullptr;

	// After the keys of the same time: keys given for one time keep their order.
	template <typename KeyType>
	void InsertSorted(TArray<KeyType>& Keys, const KeyType& Key)
	{
		Keys.Insert(Key, Algo::UpperBoundBy(Keys, Key.Time, &KeyType::Time));
	}

	bool CheckTime(double Time)
	{
		if (!FMath::IsFinite(Time) || Time < 0.0)
		{
			UE_LOG(LogAR, Warning, TEXT("AR script key at time %f refused: times are finite and not negative"), Time);
			return false;
		}
		return true;
	}

	template <typename ObjectType>
	ObjectType* NewRooted(FName Name)
	{
		ObjectType* Object = NewObject<ObjectType>(GetTransientPackage(), ObjectType::StaticClass(), MakeUniqueObjectName(GetTransientPackage(), ObjectType::StaticClass(), Name));
		Object->AddToRoot();
		return Object;
	}

	void ReleaseRooted(UObject* Object)
	{
		if (Object != nullptr)
		{
			Object->RemoveFromRoot();
			Object->MarkAsGarbage();
		}
	}

	// Where a ray meets a plane (point P0, unit normal N): false for a ray parallel to the plane or
	// a meeting behind the ray's start or beyond its end.
	bool IntersectRayPlane(const FVector& Start, const FVector& Delta, const FVector& P0, const FVector& N, double& OutT)
	{
		const double Denominator = FVector::DotProduct(Delta, N);
		if (FMath::Abs(Denominator) < 1e-8 * FMath::Max(1.0, Delta.Size()))
		{
			return false;
		}
		OutT = FVector::DotProduct(P0 - Start, N) / Denominator;
		return OutT > 0.0 && OutT <= 1.0;
	}

	bool PointInPolygon(const FVector& Point, const TArray<FVector>& Polygon)
	{
		bool bInside = false;
		for (int32 I = 0, J = Polygon.Num() - 1; I < Polygon.Num(); J = I++)
		{
			const FVector& A = Polygon[I];
			const FVector& B = Polygon[J];
			if ((A.Y > Point.Y) != (B.Y > Point.Y) && Point.X < (B.X - A.X) * (Point.Y - A.Y) / (B.Y - A.Y) + A.X)
			{
				bInside = !bInside;
			}
		}
		return bInside;
	}

	// ---- JSON

	bool ReadNumbers(const FJsonObject& Object, const FString& Field, int32 Count, double* Out, FString& Error)
	{
		const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
		if (!Object.TryGetArrayField(Field, Values))
		{
			return false;
		}
		if (Values->Num() != Count)
		{
			Error = FString::Printf(TEXT("\"%s\" needs %d numbers"), *Field, Count);
			return false;
		}
		for (int32 I = 0; I < Count; ++I)
		{
			if (!(*Values)[I].IsValid() || !(*Values)[I]->TryGetNumber(Out[I]) || !FMath::IsFinite(Out[I]))
			{
				Error = FString::Printf(TEXT("\"%s\" holds something other than a finite number"), *Field);
				return false;
			}
		}
		return true;
	}

	bool ParseEnum(const FString& Text, const TCHAR* const* Names, int32 Count, int32& Out)
	{
		for (int32 I = 0; I < Count; ++I)
		{
			if (Text.Equals(Names[I], ESearchCase::IgnoreCase))
			{
				Out = I;
				return true;
			}
		}
		return false;
	}

	const TCHAR* const GSessionTypeNames[] = {TEXT("None"), TEXT("Orientation"), TEXT("World"), TEXT("Face"), TEXT("Image"),
		TEXT("ObjectScanning"), TEXT("PoseTracking"), TEXT("GeoTracking")};
	const TCHAR* const GOrientationNames[] = {TEXT("Horizontal"), TEXT("Vertical"), TEXT("Diagonal")};
	const TCHAR* const GStatusNames[] = {TEXT("NotStarted"), TEXT("Running"), TEXT("NotSupported"), TEXT("FatalError"),
		TEXT("PermissionNotGranted"), TEXT("UnsupportedConfiguration"), TEXT("Other")};

	bool ParseEntry(const FJsonObject& Entry, FARScript& Script, FString& Error)
	{
		double Time = 0.0;
		if (!Entry.TryGetNumberField(TEXT("time"), Time) || !FMath::IsFinite(Time) || Time < 0.0)
		{
			Error = TEXT("every timeline entry needs a finite \"time\" of 0 or more");
			return false;
		}
		const TSharedPtr<FJsonObject>* Object = nullptr;
		FString Text;
		if (Entry.TryGetObjectField(TEXT("plane"), Object) || Entry.TryGetObjectField(TEXT("point"), Object))
		{
			const bool bPlane = Entry.HasField(TEXT("plane"));
			if (!(*Object)->TryGetStringField(TEXT("id"), Text) || Text.IsEmpty())
			{
				Error = TEXT("a plane or point needs an \"id\"");
				return false;
			}
			const FName Id(*Text);
			bool bRemove = false;
			(*Object)->TryGetBoolField(TEXT("remove"), bRemove);
			double Location[3] = {0.0, 0.0, 0.0};
			double Rotation[3] = {0.0, 0.0, 0.0};
			ReadNumbers(**Object, TEXT("location"), 3, Location, Error);
			ReadNumbers(**Object, TEXT("rotation"), 3, Rotation, Error);
			if (!Error.IsEmpty())
			{
				return false;
			}
			if (!bPlane)
			{
				return bRemove ? Script.RemoveFeaturePoint(Time, Id) : Script.AddFeaturePoint(Time, Id, FVector(Location[0], Location[1], Location[2]));
			}
			if (bRemove)
			{
				return Script.RemovePlane(Time, Id);
			}
			double Extent[2] = {0.0, 0.0};
			double Center[3] = {0.0, 0.0, 0.0};
			if (!ReadNumbers(**Object, TEXT("extent"), 2, Extent, Error))
			{
				Error = Error.IsEmpty() ? FString(TEXT("a plane needs \"extent\": [x, y]")) : Error;
				return false;
			}
			ReadNumbers(**Object, TEXT("center"), 3, Center, Error);
			if (!Error.IsEmpty())
			{
				return false;
			}
			int32 Orientation = 0;
			if ((*Object)->TryGetStringField(TEXT("orientation"), Text) && !ParseEnum(Text, GOrientationNames, 3, Orientation))
			{
				Error = FString::Printf(TEXT("unknown plane orientation \"%s\""), *Text);
				return false;
			}
			TArray<FVector> Boundary;
			const TArray<TSharedPtr<FJsonValue>>* Points = nullptr;
			if ((*Object)->TryGetArrayField(TEXT("boundary"), Points))
			{
				if (Points->Num() < 3 || Points->Num() > ARScriptMaxBoundaryPoints)
				{
					Error = FString::Printf(TEXT("a boundary has 3 to %d points"), ARScriptMaxBoundaryPoints);
					return false;
				}
				for (const TSharedPtr<FJsonValue>& Point : *Points)
				{
					const TArray<TSharedPtr<FJsonValue>>* XY = nullptr;
					double X = 0.0;
					double Y = 0.0;
					if (!Point.IsValid() || !Point->TryGetArray(XY) || XY->Num() != 2 || !(*XY)[0]->TryGetNumber(X) || !(*XY)[1]->TryGetNumber(Y)
						|| !FMath::IsFinite(X) || !FMath::IsFinite(Y))
					{
						Error = TEXT("a boundary point is [x, y] with finite numbers");
						return false;
					}
					Boundary.Add(FVector(X, Y, 0.0));
				}
			}
			const FTransform LocalToTracking(FRotator(Rotation[0], Rotation[1], Rotation[2]), FVector(Location[0], Location[1], Location[2]));
			if (!Script.AddPlane(Time, Id, LocalToTracking, FVector2D(Extent[0], Extent[1]), EARPlaneOrientation(Orientation), Boundary,
					FVector(Center[0], Center[1], Center[2])))
			{
				Error = TEXT("the plane is refused (negative extent?)");
				return false;
			}
			return true;
		}
		if (Entry.TryGetObjectField(TEXT("light"), Object))
		{
			double Lumens = 1000.0;
			double Kelvin = 6500.0;
			(*Object)->TryGetNumberField(TEXT("lumens"), Lumens);
			(*Object)->TryGetNumberField(TEXT("kelvin"), Kelvin);
			if (!Script.AddLight(Time, float(Lumens), float(Kelvin)))
			{
				Error = TEXT("a light estimate has finite lumens of 0 or more and kelvin in 1000..40000");
				return false;
			}
			return true;
		}
		if (Entry.TryGetObjectField(TEXT("session"), Object))
		{
			int32 Status = int32(EARSessionStatus::FatalError);
			if ((*Object)->TryGetStringField(TEXT("status"), Text) && !ParseEnum(Text, GStatusNames, 7, Status))
			{
				Error = FString::Printf(TEXT("unknown session status \"%s\""), *Text);
				return false;
			}
			FString Info;
			(*Object)->TryGetStringField(TEXT("info"), Info);
			if (!Script.AddSessionFailure(Time, EARSessionStatus(Status), Info))
			{
				Error = TEXT("a session entry fails the session (FatalError or Other)");
				return false;
			}
			return true;
		}
		Error = TEXT("a timeline entry holds one of \"plane\", \"point\", \"light\" or \"session\"");
		return false;
	}
}

// ---- The script

bool FARScript::ParseJson(const FString& Text, FARScript& OutScript, FString& OutError)
{
	OutError.Empty();
	TSharedPtr<FJsonObject> Root;
	if (!FJsonSerializer::Deserialize(TJsonReader<TCHAR>::Create(Text), Root) || !Root.IsValid())
	{
		OutError = TEXT("the AR script is not a JSON object");
		return false;
	}
	FARScript Script;
	Root->TryGetBoolField(TEXT("supported"), Script.bSupported);
	Root->TryGetBoolField(TEXT("permissionGranted"), Script.bPermissionGranted);
	TArray<FString> Types;
	if (Root->TryGetStringArrayField(TEXT("sessionTypes"), Types))
	{
		Script.SessionTypes.Reset();
		for (const FString& Type : Types)
		{
			int32 Value = 0;
			if (!ParseEnum(Type, GSessionTypeNames, 8, Value))
			{
				OutError = FString::Printf(TEXT("unknown session type \"%s\""), *Type);
				return false;
			}
			Script.SessionTypes.AddUnique(EARSessionType(Value));
		}
	}
	const TArray<TSharedPtr<FJsonValue>>* Timeline = nullptr;
	if (Root->TryGetArrayField(TEXT("timeline"), Timeline))
	{
		if (Timeline->Num() > ARScriptMaxEntries)
		{
			OutError = FString::Printf(TEXT("the timeline has more than %d entries"), ARScriptMaxEntries);
			return false;
		}
		for (int32 Index = 0; Index < Timeline->Num(); ++Index)
		{
			const TSharedPtr<FJsonObject>* Entry = nullptr;
			FString EntryError;
			if (!(*Timeline)[Index].IsValid() || !(*Timeline)[Index]->TryGetObject(Entry) || !ParseEntry(**Entry, Script, EntryError))
			{
				OutError = FString::Printf(TEXT("timeline entry %d: %s"), Index, EntryError.IsEmpty() ? TEXT("not an object") : *EntryError);
				return false;
			}
		}
	}
	OutScript = MoveTemp(Script);
	return true;
}

bool FARScript::LoadFile(const FString& Path, FARScript& OutScript, FString& OutError)
{
	FString Text;
	if (!LoadCappedTextFile(Path, ARScriptMaxFileBytes, Text, OutError))
	{
		return false;
	}
	if (!ParseJson(Text, OutScript, OutError))
	{
		OutError = Path + TEXT(": ") + OutError;
		return false;
	}
	return true;
}

bool FARScript::AddPlane(double Time, FName Id, const FTransform& LocalToTracking, const FVector2D& Extent, EARPlaneOrientation Orientation,
	const TArray<FVector>& Boundary, const FVector& Center)
{
	if (!CheckTime(Time))
	{
		return false;
	}
	bool bFinite = !LocalToTracking.ContainsNaN() && !Extent.ContainsNaN() && !Center.ContainsNaN();
	for (const FVector& Point : Boundary)
	{
		bFinite &= !Point.ContainsNaN();
	}
	if (Id.IsNone() || !bFinite || Extent.X < 0.0 || Extent.Y < 0.0 || Boundary.Num() > ARScriptMaxBoundaryPoints || (Boundary.Num() > 0 && Boundary.Num() < 3))
	{
		UE_LOG(LogAR, Warning, TEXT("AR plane %s at %f refused: needs an id, finite values, extents of 0 or more and 3 or more boundary points"), *Id.ToString(), Time);
		return false;
	}
	FARScriptPlaneKey Key;
	Key.Time = Time;
	Key.Id = Id;
	Key.LocalToTracking = FTransform(LocalToTracking.GetRotation().GetNormalized(), LocalToTracking.GetLocation());
	Key.Extent = FVector(Extent.X, Extent.Y, 0.0);
	Key.Center = Center;
	Key.Boundary = Boundary;
	Key.Orientation = Orientation;
	InsertSorted(PlaneKeys, Key);
	return true;
}

bool FARScript::RemovePlane(double Time, FName Id)
{
	if (!CheckTime(Time) || Id.IsNone())
	{
		return false;
	}
	FARScriptPlaneKey Key;
	Key.Time = Time;
	Key.Id = Id;
	Key.bRemove = true;
	InsertSorted(PlaneKeys, Key);
	return true;
}

bool FARScript::AddFeaturePoint(double Time, FName Id, const FVector& Location)
{
	if (!CheckTime(Time) || Id.IsNone() || Location.ContainsNaN())
	{
		UE_LOG(LogAR, Warning, TEXT("AR feature point %s at %f refused: needs an id and a finite location"), *Id.ToString(), Time);
		return false;
	}
	FARScriptPointKey Key;
	Key.Time = Time;
	Key.Id = Id;
	Key.Location = Location;
	InsertSorted(PointKeys, Key);
	return true;
}

bool FARScript::RemoveFeaturePoint(double Time, FName Id)
{
	if (!CheckTime(Time) || Id.IsNone())
	{
		return false;
	}
	FARScriptPointKey Key;
	Key.Time = Time;
	Key.Id = Id;
	Key.bRemove = true;
	InsertSorted(PointKeys, Key);
	return true;
}

bool FARScript::AddLight(double Time, float Lumens, float Kelvin)
{
	if (!CheckTime(Time) || !FMath::IsFinite(Lumens) || Lumens < 0.0f || !FMath::IsFinite(Kelvin) || Kelvin < 1000.0f || Kelvin > 40000.0f)
	{
		UE_LOG(LogAR, Warning, TEXT("AR light estimate at %f refused"), Time);
		return false;
	}
	FARScriptLightKey Key;
	Key.Time = Time;
	Key.Lumens = Lumens;
	Key.Kelvin = Kelvin;
	InsertSorted(LightKeys, Key);
	return true;
}

bool FARScript::AddSessionFailure(double Time, EARSessionStatus Status, const FString& Info)
{
	if (!CheckTime(Time) || (Status != EARSessionStatus::FatalError && Status != EARSessionStatus::Other))
	{
		return false;
	}
	FARScriptSessionKey Key;
	Key.Time = Time;
	Key.Status = Status;
	Key.Info = Info;
	InsertSorted(SessionKeys, Key);
	return true;
}

// ---- The system

FScriptedARSystem::FScriptedARSystem(const FARScript& InScript) : Script(InScript)
{
	Status = FARSessionStatus(EARSessionStatus::NotStarted);
}

FScriptedARSystem::~FScriptedARSystem()
{
	if (GInstalledAR == this)
	{
		GInstalledAR = nullptr;
	}
	ClearGeometries();
	for (UObject* Object : Retired)
	{
		ReleaseRooted(Object);
	}
	Retired.Reset();
	ReleaseRooted(Light);
	Light = nullptr;
	for (UARPin* Pin : Pins)
	{
		ReleaseRooted(Pin);
	}
	Pins.Reset();
}

TSharedPtr<FScriptedARSystem, ESPMode::ThreadSafe> FScriptedARSystem::Install(const FARScript& InScript)
{
	if (GInstalledAR != nullptr)
	{
		GInstalledAR->Uninstall();
	}
	TSharedPtr<FScriptedARSystem, ESPMode::ThreadSafe> System = MakeShared<FScriptedARSystem, ESPMode::ThreadSafe>(InScript);
	GetEngineARSystem() = System;
	GInstalledAR = System.Get();
	return System;
}

FScriptedARSystem* FScriptedARSystem::GetInstalled()
{
	return GInstalledAR;
}

void FScriptedARSystem::Uninstall()
{
	if (GInstalledAR == this)
	{
		GInstalledAR = nullptr;
	}
	if (GetEngineARSystem().Get() == this)
	{
		GetEngineARSystem().Reset();
	}
}

void FScriptedARSystem::Tick(float DeltaTime)
{
	AdvanceSession(DeltaTime);
}

void FScriptedARSystem::AdvanceSession(double DeltaSeconds)
{
	if (Status.Status != EARSessionStatus::Running || !FMath::IsFinite(DeltaSeconds) || DeltaSeconds <= 0.0)
	{
		return;
	}
	SessionTime += DeltaSeconds;
	ApplyKeys();
}

bool FScriptedARSystem::WantsPlane(EARPlaneOrientation Orientation) const
{
	const UARSessionConfig* Current = Config.Get();
	if (Current == nullptr)
	{
		return true;
	}
	return Orientation == EARPlaneOrientation::Vertical ? Current->ShouldDetectVerticalPlanes() : Current->ShouldDetectHorizontalPlanes();
}

void FScriptedARSystem::ApplyKeys()
{
	while (NextSessionKey < Script.SessionKeys.Num() && Script.SessionKeys[NextSessionKey].Time <= SessionTime)
	{
		const FARScriptSessionKey& Key = Script.SessionKeys[NextSessionKey++];
		Status = FARSessionStatus(Key.Status, Key.Info);
		UE_LOG(LogAR, Warning, TEXT("AR session failed at %.2f s: %s"), SessionTime, *Key.Info);
		ClearGeometries();
		return;
	}
	while (NextPlaneKey < Script.PlaneKeys.Num() && Script.PlaneKeys[NextPlaneKey].Time <= SessionTime)
	{
		const FARScriptPlaneKey& Key = Script.PlaneKeys[NextPlaneKey++];
		UARPlaneGeometry** Found = Planes.Find(Key.Id);
		if (Key.bRemove)
		{
			if (Found)
			{
				Retire(*Found);
				Planes.Remove(Key.Id);
				GeometryOrder.Remove(Key.Id);
			}
			continue;
		}
		if (!WantsPlane(Key.Orientation))
		{
			continue;
		}
		UARPlaneGeometry* Plane = Found ? *Found : nullptr;
		if (Plane == nullptr)
		{
			Plane = NewRooted<UARPlaneGeometry>(FName(TEXT("ARPlane")));
			Plane->SetDebugName(Key.Id);
			Planes.Add(Key.Id, Plane);
			GeometryOrder.Add(Key.Id);
		}
		Plane->UpdateTrackedGeometry(Key.LocalToTracking, Key.State, SessionTime);
		Plane->UpdatePlane(Key.Center, Key.Extent, Key.Boundary, Key.Orientation);
	}
	const UARSessionConfig* Current = Config.Get();
	const bool bPoints = Current == nullptr || Current->bGenerateFeaturePoints;
	while (NextPointKey < Script.PointKeys.Num() && Script.PointKeys[NextPointKey].Time <= SessionTime)
	{
		const FARScriptPointKey& Key = Script.PointKeys[NextPointKey++];
		UARTrackedPoint** Found = Points.Find(Key.Id);
		if (Key.bRemove)
		{
			if (Found)
			{
				Retire(*Found);
				Points.Remove(Key.Id);
				GeometryOrder.Remove(Key.Id);
			}
			continue;
		}
		if (!bPoints)
		{
			continue;
		}
		UARTrackedPoint* Point = Found ? *Found : nullptr;
		if (Point == nullptr)
		{
			Point = NewRooted<UARTrackedPoint>(FName(TEXT("ARPoint")));
			Point->SetDebugName(Key.Id);
			Points.Add(Key.Id, Point);
			GeometryOrder.Add(Key.Id);
		}
		Point->UpdateTrackedGeometry(FTransform(Key.Location), EARTrackingState::Tracking, SessionTime);
	}
	while (NextLightKey < Script.LightKeys.Num() && Script.LightKeys[NextLightKey].Time <= SessionTime)
	{
		const FARScriptLightKey& Key = Script.LightKeys[NextLightKey++];
		if (Light == nullptr)
		{
			Light = NewRooted<UARBasicLightEstimate>(FName(TEXT("ARLightEstimate")));
		}
		Light->SetLightEstimate(Key.Lumens, Key.Kelvin);
		bHasLight = true;
	}
}

void FScriptedARSystem::Retire(UARTrackedGeometry* Geometry)
{
	Geometry->SetTrackingState(EARTrackingState::StoppedTracking);
	Retired.Add(Geometry);
}

void FScriptedARSystem::ClearGeometries()
{
	for (TPair<FName, UARPlaneGeometry*>& Pair : Planes)
	{
		Retire(Pair.Value);
	}
	for (TPair<FName, UARTrackedPoint*>& Pair : Points)
	{
		Retire(Pair.Value);
	}
	Planes.Reset();
	Points.Reset();
	GeometryOrder.Reset();
}

void FScriptedARSystem::OnStartARSession(UARSessionConfig* SessionConfig)
{
	if (!Script.bSupported)
	{
		Status = FARSessionStatus(EARSessionStatus::NotSupported, TEXT("This device has no AR."));
		return;
	}
	if (!Script.bPermissionGranted)
	{
		Status = FARSessionStatus(EARSessionStatus::PermissionNotGranted, TEXT("The camera may not be used."));
		return;
	}
	if (SessionConfig == nullptr || !OnIsSessionTypeSupported(SessionConfig->GetSessionType()))
	{
		Status = FARSessionStatus(EARSessionStatus::UnsupportedConfiguration, TEXT("The session configuration is missing or not supported."));
		return;
	}
	const bool bResume = Status.Status == EARSessionStatus::FatalError || Status.Status == EARSessionStatus::Other;
	if (Status.Status == EARSessionStatus::Running && Config.Get() == SessionConfig)
	{
		return;
	}
	Config = SessionConfig;
	Status = FARSessionStatus(EARSessionStatus::Running);
	if (bResume)
	{
		// A restarted session finds again what is there at its time.
		NextPlaneKey = 0;
		NextPointKey = 0;
		NextLightKey = 0;
		ClearGeometries();
		UE_LOG(LogAR, Log, TEXT("AR session resumed at %.2f s"), SessionTime);
	}
	ApplyKeys();
}

void FScriptedARSystem::OnPauseARSession()
{
	if (Status.Status == EARSessionStatus::Running)
	{
		Status = FARSessionStatus(EARSessionStatus::NotStarted, TEXT("Paused"));
	}
}

void FScriptedARSystem::OnStopARSession()
{
	Status = FARSessionStatus(EARSessionStatus::NotStarted);
	ClearGeometries();
	SessionTime = 0.0;
	NextPlaneKey = 0;
	NextPointKey = 0;
	NextLightKey = 0;
	NextSessionKey = 0;
	bHasLight = false;
}

UARSessionConfig* FScriptedARSystem::OnGetSessionConfig() const
{
	return Config.Get();
}

bool FScriptedARSystem::OnIsSessionTypeSupported(EARSessionType SessionType) const
{
	return Script.bSupported && Script.SessionTypes.Contains(SessionType);
}

TArray<UARTrackedGeometry*> FScriptedARSystem::OnGetAllTrackedGeometries() const
{
	TArray<UARTrackedGeometry*> Result;
	if (Status.Status != EARSessionStatus::Running)
	{
		return Result;
	}
	for (const FName& Id : GeometryOrder)
	{
		if (UARPlaneGeometry* const* Plane = Planes.Find(Id))
		{
			Result.Add(*Plane);
		}
		else if (UARTrackedPoint* const* Point = Points.Find(Id))
		{
			Result.Add(*Point);
		}
	}
	return Result;
}

TArray<FARTraceResult> FScriptedARSystem::OnLineTraceTrackedObjects(const UObject* WorldContext, const FVector2D ScreenCoord, int32 TraceChannels)
{
	UWorld* World = (GEngine && WorldContext) ? GEngine->GetWorldFromContextObject(WorldContext, EGetWorldErrorMode::ReturnNull) : nullptr;
	if (World == nullptr && GEngine != nullptr)
	{
		World = GEngine->GetCurrentPlayWorld();
	}
	APlayerController* Controller = GEngine ? GEngine->GetFirstLocalPlayerController(World) : nullptr;
	FVector Origin;
	FVector Direction;
	if (Controller == nullptr || !Controller->DeprojectScreenPositionToWorld(float(ScreenCoord.X), float(ScreenCoord.Y), Origin, Direction))
	{
		return TArray<FARTraceResult>();
	}
	return OnLineTraceTrackedObjects3D(Origin, Origin + Direction * double(ScreenTraceLength), TraceChannels);
}

TArray<FARTraceResult> FScriptedARSystem::OnLineTraceTrackedObjects3D(const FVector& Start, const FVector& End, int32 TraceChannels)
{
	TArray<FARTraceResult> Results;
	const FVector Delta = End - Start;
	if (Status.Status != EARSessionStatus::Running || Delta.IsNearlyZero())
	{
		return Results;
	}
	const bool bExtent = (TraceChannels & EARLineTraceChannels::PlaneUsingExtent) != 0;
	const bool bBoundary = (TraceChannels & EARLineTraceChannels::PlaneUsingBoundaryPolygon) != 0;
	if (bExtent || bBoundary)
	{
		for (const FName& Id : GeometryOrder)
		{
			UARPlaneGeometry* const* Found = Planes.Find(Id);
			if (Found == nullptr || !(*Found)->IsTracked())
			{
				continue;
			}
			UARPlaneGeometry* Plane = *Found;
			const FTransform World = Plane->GetLocalToWorldTransform();
			const FVector Normal = World.GetRotation().GetUpVector();
			double T = 0.0;
			if (!IntersectRayPlane(Start, Delta, World.TransformPosition(Plane->GetCenter()), Normal, T))
			{
				continue;
			}
			const FVector Hit = Start + Delta * T;
			const FVector Local = World.InverseTransformPosition(Hit);
			const FVector FromCenter = Local - Plane->GetCenter();
			EARLineTraceChannels::Type Channel = EARLineTraceChannels::None;
			if (bExtent && FMath::Abs(FromCenter.X) <= Plane->GetExtent().X && FMath::Abs(FromCenter.Y) <= Plane->GetExtent().Y)
			{
				Channel = EARLineTraceChannels::PlaneUsingExtent;
			}
			else if (bBoundary && PointInPolygon(Local, Plane->GetBoundaryPolygonInLocalSpace()))
			{
				Channel = EARLineTraceChannels::PlaneUsingBoundaryPolygon;
			}
			if (Channel == EARLineTraceChannels::None)
			{
				continue;
			}
			FARTraceResult Result(float((Hit - Start).Size()), Channel, FTransform(World.GetRotation(), Hit), Plane);
			Result.LocalToTrackingTransform = FTransform(Plane->GetLocalToTrackingTransform().GetRotation(), Alignment.InverseTransformPosition(Hit));
			Results.Add(Result);
		}
	}
	if ((TraceChannels & EARLineTraceChannels::GroundPlane) != 0)
	{
		// The estimated ground: the lowest horizontal plane found, without bounds.
		const UARPlaneGeometry* Ground = nullptr;
		for (const TPair<FName, UARPlaneGeometry*>& Pair : Planes)
		{
			const UARPlaneGeometry* Plane = Pair.Value;
			if (Plane->IsTracked() && Plane->GetOrientation() == EARPlaneOrientation::Horizontal
				&& (Ground == nullptr || Plane->GetLocalToTrackingTransform().GetLocation().Z < Ground->GetLocalToTrackingTransform().GetLocation().Z))
			{
				Ground = Plane;
			}
		}
		double T = 0.0;
		if (Ground != nullptr)
		{
			const FTransform World = Ground->GetLocalToWorldTransform();
			if (IntersectRayPlane(Start, Delta, World.TransformPosition(Ground->GetCenter()), World.GetRotation().GetUpVector(), T))
			{
				const FVector Hit = Start + Delta * T;
				FARTraceResult Result(float((Hit - Start).Size()), EARLineTraceChannels::GroundPlane, FTransform(World.GetRotation(), Hit), nullptr);
				Result.LocalToTrackingTransform = FTransform(Ground->GetLocalToTrackingTransform().GetRotation(), Alignment.InverseTransformPosition(Hit));
				Results.Add(Result);
			}
		}
	}
	if ((TraceChannels & EARLineTraceChannels::FeaturePoint) != 0)
	{
		const FVector Direction = Delta.GetSafeNormal();
		for (const TPair<FName, UARTrackedPoint*>& Pair : Points)
		{
			const FVector Point = Pair.Value->GetLocalToWorldTransform().GetLocation();
			const double Along = FVector::DotProduct(Point - Start, Direction);
			if (Along <= 0.0 || Along > Delta.Size())
			{
				continue;
			}
			if (FVector::Dist(Start + Direction * Along, Point) <= FeaturePointHitRadius)
			{
				FARTraceResult Result(float(Along), EARLineTraceChannels::FeaturePoint, FTransform(Point), nullptr);
				Result.LocalToTrackingTransform = Pair.Value->GetLocalToTrackingTransform();
				Results.Add(Result);
			}
		}
	}
	Algo::SortBy(Results, [](const FARTraceResult& Result) { return Result.DistanceFromCamera; });
	return Results;
}

UARLightEstimate* FScriptedARSystem::OnGetCurrentLightEstimate() const
{
	const UARSessionConfig* Current = Config.Get();
	if (Status.Status != EARSessionStatus::Running || !bHasLight || (Current && Current->GetLightEstimationMode() == EARLightEstimationMode::None))
	{
		return nullptr;
	}
	return Light;
}

UARPin* FScriptedARSystem::OnPinComponent(const FTransform& PinToWorld, UARTrackedGeometry* TrackedGeometry, FName DebugName)
{
	if (Status.Status != EARSessionStatus::Running)
	{
		return nullptr;
	}
	UARPin* Pin = NewRooted<UARPin>(FName(TEXT("ARPin")));
	Pin->InitARPin(PinToWorld.GetRelativeTransform(Alignment), TrackedGeometry, DebugName);
	Pins.Add(Pin);
	return Pin;
}

TArray<UARPin*> FScriptedARSystem::OnGetAllPins() const
{
	return Pins;
}

void FScriptedARSystem::OnRemovePin(UARPin* Pin)
{
	if (Pin != nullptr && Pins.Remove(Pin) > 0)
	{
		Pin->SetTrackingState(EARTrackingState::StoppedTracking);
		Retired.Add(Pin);
	}
}

void FScriptedARSystem::SetAlignmentTransform(const FTransform& InAlignmentTransform)
{
	if (InAlignmentTransform.ContainsNaN())
	{
		return;
	}
	Alignment = InAlignmentTransform;
}
