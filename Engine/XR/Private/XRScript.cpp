#include "XRScript.h"

#include "Algo/AlgoBase.h"
#include "Dom/JsonObject.h"
#include "HAL/FileManager.h"
#include "Math/RotationMatrix.h"
#include "Misc/CappedFile.h"
#include "Misc/FileHelper.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "XRHandNames.h"
#include "XRLog.h"

namespace
{
	// Controller components by profile. An unknown profile accepts every component.
	struct FProfileComponents
	{
		const TCHAR* Path;
		const TCHAR* Left;
		const TCHAR* Right;
	};
	const FProfileComponents GProfiles[] = {
		{TEXT("/interaction_profiles/khr/simple_controller"), TEXT("select menu"), TEXT("select menu")},
		{TEXT("/interaction_profiles/oculus/touch_controller"), TEXT("x y trigger squeeze thumbstick thumbstick_touch thumbstick_x thumbstick_y"),
			TEXT("a b trigger squeeze thumbstick thumbstick_touch thumbstick_x thumbstick_y")},
		{TEXT("/interaction_profiles/meta/touch_controller_plus"), TEXT("x y trigger squeeze thumbstick thumbstick_touch thumbstick_x thumbstick_y"),
			TEXT("a b trigger squeeze thumbstick thumbstick_touch thumbstick_x thumbstick_y")},
		{TEXT("/interaction_profiles/bytedance/pico4_controller"), TEXT("x y trigger squeeze thumbstick thumbstick_touch thumbstick_x thumbstick_y"),
			TEXT("a b trigger squeeze thumbstick thumbstick_touch thumbstick_x thumbstick_y")},
		{TEXT("/interaction_profiles/valve/index_controller"), TEXT("a b trigger squeeze thumbstick thumbstick_touch thumbstick_x thumbstick_y"),
			TEXT("a b trigger squeeze thumbstick thumbstick_touch thumbstick_x thumbstick_y")},
		{TEXT("/interaction_profiles/htc/vive_controller"), TEXT("menu trigger squeeze trackpad trackpad_x trackpad_y"),
			TEXT("menu trigger squeeze trackpad trackpad_x trackpad_y")},
		{TEXT("/interaction_profiles/microsoft/motion_controller"), TEXT("menu trigger squeeze thumbstick thumbstick_x thumbstick_y"),
			TEXT("menu trigger squeeze thumbstick thumbstick_x thumbstick_y")},
	};

	// Components and the engine key (after "MotionController_<Side>_") each drives.
	struct FComponentKey
	{
		const TCHAR* Component;
		const TCHAR* KeySuffix;
	};
	const FComponentKey GComponentKeys[] = {
		{TEXT("select"), TEXT("TriggerAxis")}, {TEXT("trigger"), TEXT("TriggerAxis")}, {TEXT("squeeze"), TEXT("Grip1Axis")},
		{TEXT("grip"), TEXT("Grip1Axis")}, {TEXT("thumbstick"), TEXT("Thumbstick")}, {TEXT("thumbstick_touch"), TEXT("Thumbstick_Touch")},
		{TEXT("thumbstick_x"), TEXT("Thumbstick_X")},
		{TEXT("thumbstick_y"), TEXT("Thumbstick_Y")}, {TEXT("trackpad"), TEXT("Thumbstick")}, {TEXT("trackpad_x"), TEXT("Thumbstick_X")},
		{TEXT("trackpad_y"), TEXT("Thumbstick_Y")}, {TEXT("a"), TEXT("FaceButton1")}, {TEXT("x"), TEXT("FaceButton1")},
		{TEXT("b"), TEXT("FaceButton2")}, {TEXT("y"), TEXT("FaceButton2")}, {TEXT("menu"), TEXT("FaceButton1")},
	};

	// The touch-sensing sticks report the thumb resting on them as a key of its own, which the engine's
	// common key list does not have: the motion controllers add it when the runtime is loaded, before
	// any mapping context names it.
	struct FRegisterThumbstickTouchKeys
	{
		FRegisterThumbstickTouchKeys()
		{
			EKeys::AddKey(FKeyDetails(FKey(TEXT("MotionController_Left_Thumbstick_Touch")), FText::FromString(TEXT("Motion Controller (L) Thumbstick Touch")),
				FKeyDetails::GamepadKey));
			EKeys::AddKey(FKeyDetails(FKey(TEXT("MotionController_Right_Thumbstick_Touch")), FText::FromString(TEXT("Motion Controller (R) Thumbstick Touch")),
				FKeyDetails::GamepadKey));
		}
	};
	FRegisterThumbstickTouchKeys GRegisterThumbstickTouchKeys;

	bool ProfileHasComponent(const FString& Profile, EControllerHand Hand, const FString& Component)
	{
		for (const FProfileComponents& Entry : GProfiles)
		{
			if (Profile.Equals(Entry.Path, ESearchCase::IgnoreCase))
			{
				TArray<FString> Names;
				FString(Hand == EControllerHand::Left ? Entry.Left : Entry.Right).ParseIntoArray(Names, TEXT(" "));
				return Names.ContainsByPredicate([&](const FString& Name) { return Name.Equals(Component, ESearchCase::IgnoreCase); });
			}
		}
		return true;
	}

	bool IsFiniteTransform(const FTransform& T)
	{
		return !T.ContainsNaN();
	}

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
			UE_LOG(LogXR, Warning, TEXT("Script key at time %f refused: times are finite and not negative"), Time);
			return false;
		}
		return true;
	}

	bool CheckHand(EControllerHand Hand)
	{
		if (FXRScript::HandIndex(Hand) < 0)
		{
			UE_LOG(LogXR, Warning, TEXT("Script key for hand %d refused: only the left and right hands exist"), int32(Hand));
			return false;
		}
		return true;
	}

	// ---- Hand shapes

	// The open right hand, palm down, in the wrist's frame (centimetres): X towards the fingers,
	// Y to the right (the little finger's side), Z out of the back of the hand.
	const FVector GOpenRightHand[EHandKeypointCount] = {
		{4.0, 0.0, 0.0}, {0.0, 0.0, 0.0},
		{1.5, -2.0, -0.5}, {3.5, -4.0, -0.5}, {5.5, -5.5, -0.5}, {7.0, -6.5, -0.5},
		{1.0, -1.5, 0.0}, {8.5, -2.2, 0.0}, {12.5, -2.4, 0.0}, {15.0, -2.5, 0.0}, {17.0, -2.6, 0.0},
		{1.0, -0.3, 0.0}, {8.8, -0.5, 0.0}, {13.3, -0.5, 0.0}, {16.1, -0.5, 0.0}, {18.3, -0.5, 0.0},
		{1.0, 0.9, 0.0}, {8.3, 1.3, 0.0}, {12.3, 1.5, 0.0}, {14.9, 1.6, 0.0}, {17.0, 1.7, 0.0},
		{1.0, 2.0, 0.0}, {7.5, 3.2, 0.0}, {10.5, 3.6, 0.0}, {12.5, 3.8, 0.0}, {14.2, 4.0, 0.0},
	};
	const float GJointRadii[EHandKeypointCount] = {
		1.5f, 1.5f, 1.0f, 0.9f, 0.8f, 0.7f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f,
		1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 1.0f, 0.8f, 0.7f, 0.6f, 0.5f,
	};

	// Bends a finger (metacarpal index First; proximal, intermediate, distal, tip follow) by Angle
	// degrees at each of its three joints, towards the palm.
	void CurlFinger(FVector* Joints, int32 First, float AngleDegrees)
	{
		const FVector Proximal = Joints[First + 1];
		const double Lengths[3] = {
			(Joints[First + 2] - Joints[First + 1]).Size(), (Joints[First + 3] - Joints[First + 2]).Size(), (Joints[First + 4] - Joints[First + 3]).Size()};
		FVector Direction = (Joints[First + 2] - Proximal).GetSafeNormal();
		const FVector Lateral = FVector(Direction.Y, -Direction.X, 0.0).GetSafeNormal();
		FVector Point = Proximal;
		for (int32 Segment = 0; Segment < 3; ++Segment)
		{
			Direction = FQuat(Lateral, FMath::DegreesToRadians(double(AngleDegrees))).RotateVector(Direction);
			Point += Direction * Lengths[Segment];
			Joints[First + 2 + Segment] = Point;
		}
	}

	// Brings the thumb's tip to Target (its distal joint part of the way).
	void ThumbTo(FVector* Joints, const FVector& Target)
	{
		Joints[5] = Target;
		Joints[4] = FMath::Lerp(Joints[3], Target, 0.55);
	}

	bool ShapeOpenHand(FName Gesture, FVector* Joints)
	{
		for (int32 I = 0; I < EHandKeypointCount; ++I)
		{
			Joints[I] = GOpenRightHand[I];
		}
		const FString Name = Gesture.ToString().ToLower();
		const int32 FingerStarts[4] = {6, 11, 16, 21};
		if (Name == TEXT("open"))
		{
			return true;
		}
		if (Name == TEXT("fist") || Name == TEXT("point"))
		{
			for (int32 Finger = Name == TEXT("point") ? 1 : 0; Finger < 4; ++Finger)
			{
				CurlFinger(Joints, FingerStarts[Finger], 90.0f);
			}
			ThumbTo(Joints, Joints[13] + FVector(0.0, -1.0, -1.5));
			return true;
		}
		const TCHAR* Pinches[4] = {TEXT("pinch_index"), TEXT("pinch_middle"), TEXT("pinch_ring"), TEXT("pinch_little")};
		for (int32 Finger = 0; Finger < 4; ++Finger)
		{
			if (Name == Pinches[Finger])
			{
				const int32 First = FingerStarts[Finger];
				CurlFinger(Joints, First, 30.0f);
				ThumbTo(Joints, Joints[First + 4] + FVector(0.0, 0.0, -0.5));
				return true;
			}
		}
		return false;
	}

	// The rotation of a joint: X along the bone to the next joint of its finger (a tip continues its
	// last bone), Z out of the back of the hand.
	FQuat JointRotation(const FVector* Joints, int32 Index)
	{
		if (Index <= 1)
		{
			return FQuat::Identity;
		}
		// The thumb has four joints (2..5), the fingers five (6..10, 11..15, ...).
		const bool bTip = Index <= 5 ? Index == 5 : ((Index - 6) % 5 == 4);
		const FVector Bone = bTip ? Joints[Index] - Joints[Index - 1] : Joints[Index + 1] - Joints[Index];
		const FVector X = Bone.GetSafeNormal();
		if (X.IsNearlyZero())
		{
			return FQuat::Identity;
		}
		return FRotationMatrix::MakeFromXZ(X, FVector(0.0, 0.0, 1.0)).ToQuat();
	}

	// ---- JSON helpers

	bool ReadVector(const FJsonObject& Object, const FString& Field, FVector& Out, FString& Error)
	{
		const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
		if (!Object.TryGetArrayField(Field, Values))
		{
			return false;
		}
		if (Values->Num() != 3)
		{
			Error = FString::Printf(TEXT("\"%s\" needs three numbers"), *Field);
			return false;
		}
		double V[3];
		for (int32 I = 0; I < 3; ++I)
		{
			if (!(*Values)[I].IsValid() || !(*Values)[I]->TryGetNumber(V[I]) || !FMath::IsFinite(V[I]))
			{
				Error = FString::Printf(TEXT("\"%s\" holds something other than a finite number"), *Field);
				return false;
			}
		}
		Out = FVector(V[0], V[1], V[2]);
		return true;
	}

	// A pose object's "location" and "rotation" (members named with a prefix for aim poses).
	bool ReadPose(const FJsonObject& Object, const FString& Prefix, FVector& OutLocation, FQuat& OutRotation, FString& Error)
	{
		const FString LocationField = Prefix.IsEmpty() ? TEXT("location") : Prefix + TEXT("Location");
		const FString RotationField = Prefix.IsEmpty() ? TEXT("rotation") : Prefix + TEXT("Rotation");
		FVector Location = OutLocation;
		FVector Rotation(0.0, 0.0, 0.0);
		const bool bHasLocation = ReadVector(Object, LocationField, Location, Error);
		if (!Error.IsEmpty())
		{
			return false;
		}
		const bool bHasRotation = ReadVector(Object, RotationField, Rotation, Error);
		if (!Error.IsEmpty())
		{
			return false;
		}
		if (bHasLocation)
		{
			OutLocation = Location;
		}
		if (bHasRotation)
		{
			OutRotation = FRotator(Rotation.X, Rotation.Y, Rotation.Z).Quaternion();
		}
		return true;
	}

	bool ParseStatus(const FString& Text, ETrackingStatus& Out)
	{
		if (Text.Equals(TEXT("Tracked"), ESearchCase::IgnoreCase))
		{
			Out = ETrackingStatus::Tracked;
		}
		else if (Text.Equals(TEXT("InertialOnly"), ESearchCase::IgnoreCase))
		{
			Out = ETrackingStatus::InertialOnly;
		}
		else if (Text.Equals(TEXT("NotTracked"), ESearchCase::IgnoreCase))
		{
			Out = ETrackingStatus::NotTracked;
		}
		else
		{
			return false;
		}
		return true;
	}

	bool ParseWorn(const FString& Text, EHMDWornState& Out)
	{
		const TCHAR* Names[] = {TEXT("Unknown"), TEXT("Worn"), TEXT("NotWorn")};
		for (int32 I = 0; I < 3; ++I)
		{
			if (Text.Equals(Names[I], ESearchCase::IgnoreCase))
			{
				Out = EHMDWornState(I);
				return true;
			}
		}
		return false;
	}

	bool ParseOrigin(const FString& Text, EHMDTrackingOrigin& Out)
	{
		const TCHAR* Names[] = {TEXT("View"), TEXT("LocalFloor"), TEXT("Local"), TEXT("Stage"), TEXT("CustomOpenXR")};
		for (int32 I = 0; I < 5; ++I)
		{
			if (Text.Equals(Names[I], ESearchCase::IgnoreCase))
			{
				Out = EHMDTrackingOrigin(I);
				return true;
			}
		}
		return false;
	}

	bool ParseFlags(const FJsonObject& Root, int32& Out, FString& Error)
	{
		double Number = 0.0;
		if (Root.TryGetNumberField(TEXT("flags"), Number))
		{
			if (!FMath::IsFinite(Number) || Number < 0.0 || Number > 255.0)
			{
				Error = TEXT("\"flags\" is out of range");
				return false;
			}
			Out = int32(Number);
			return true;
		}
		TArray<FString> Names;
		if (!Root.TryGetStringArrayField(TEXT("flags"), Names))
		{
			return true;
		}
		Out = 0;
		for (const FString& Name : Names)
		{
			if (Name.Equals(TEXT("AR"), ESearchCase::IgnoreCase))
			{
				Out |= EXRSystemFlags::IsAR;
			}
			else if (Name.Equals(TEXT("Tablet"), ESearchCase::IgnoreCase))
			{
				Out |= EXRSystemFlags::IsTablet;
			}
			else if (Name.Equals(TEXT("HeadMounted"), ESearchCase::IgnoreCase))
			{
				Out |= EXRSystemFlags::IsHeadMounted;
			}
			else if (Name.Equals(TEXT("HandTracking"), ESearchCase::IgnoreCase))
			{
				Out |= EXRSystemFlags::SupportsHandTracking;
			}
			else
			{
				Error = FString::Printf(TEXT("unknown flag \"%s\""), *Name);
				return false;
			}
		}
		return true;
	}

	bool ParseEntry(const FJsonObject& Entry, FXRScript& Script, FString& Error)
	{
		double Time = 0.0;
		if (!Entry.TryGetNumberField(TEXT("time"), Time) || !FMath::IsFinite(Time) || Time < 0.0)
		{
			Error = TEXT("every timeline entry needs a finite \"time\" of 0 or more");
			return false;
		}
		const TSharedPtr<FJsonObject>* Object = nullptr;
		FString Text;
		ETrackingStatus Status = ETrackingStatus::Tracked;
		if (Entry.TryGetObjectField(TEXT("hmd"), Object))
		{
			FXRScriptPoseKey Key;
			Key.Time = Time;
			if (!ReadPose(**Object, FString(), Key.Location, Key.Rotation, Error))
			{
				return false;
			}
			if ((*Object)->TryGetStringField(TEXT("status"), Text) && !ParseStatus(Text, Key.Status))
			{
				Error = FString::Printf(TEXT("unknown status \"%s\""), *Text);
				return false;
			}
			InsertSorted(Script.HMDKeys, Key);
			return true;
		}
		if (Entry.TryGetObjectField(TEXT("controller"), Object) || Entry.TryGetObjectField(TEXT("hand"), Object))
		{
			const bool bController = Entry.HasField(TEXT("controller"));
			EControllerHand Hand = EControllerHand::Left;
			if (!(*Object)->TryGetStringField(TEXT("hand"), Text) || !UE::XR::Private::ParseHandName(Text, Hand))
			{
				Error = TEXT("a controller or hand entry needs \"hand\": \"left\" or \"right\"");
				return false;
			}
			if ((*Object)->TryGetStringField(TEXT("status"), Text) && !ParseStatus(Text, Status))
			{
				Error = FString::Printf(TEXT("unknown status \"%s\""), *Text);
				return false;
			}
			const int32 Side = FXRScript::HandIndex(Hand);
			if (bController)
			{
				FXRScriptPoseKey Key;
				Key.Time = Time;
				Key.Status = Status;
				if (!ReadPose(**Object, FString(), Key.Location, Key.Rotation, Error))
				{
					return false;
				}
				Key.AimLocation = Key.Location;
				Key.AimRotation = Key.Rotation;
				if (!ReadPose(**Object, TEXT("aim"), Key.AimLocation, Key.AimRotation, Error))
				{
					return false;
				}
				InsertSorted(Script.ControllerKeys[Side], Key);
				return true;
			}
			if (Status == ETrackingStatus::NotTracked)
			{
				return Script.AddHandLost(Time, Hand);
			}
			const TArray<TSharedPtr<FJsonValue>>* Joints = nullptr;
			if ((*Object)->TryGetArrayField(TEXT("joints"), Joints))
			{
				if (Joints->Num() != EHandKeypointCount)
				{
					Error = FString::Printf(TEXT("a hand has %d joints, not %d"), EHandKeypointCount, Joints->Num());
					return false;
				}
				TArray<FTransform> Transforms;
				for (const TSharedPtr<FJsonValue>& Joint : *Joints)
				{
					const TSharedPtr<FJsonObject>* JointObject = nullptr;
					if (!Joint.IsValid() || !Joint->TryGetObject(JointObject))
					{
						Error = TEXT("each joint is an object with \"location\" and \"rotation\"");
						return false;
					}
					FVector Location = FVector::ZeroVector;
					FQuat Rotation = FQuat::Identity;
					if (!ReadPose(**JointObject, FString(), Location, Rotation, Error))
					{
						return false;
					}
					Transforms.Add(FTransform(Rotation, Location));
				}
				return Script.AddHandJoints(Time, Hand, Status, Transforms);
			}
			FString Gesture = TEXT("open");
			(*Object)->TryGetStringField(TEXT("gesture"), Gesture);
			FVector WristLocation = FVector::ZeroVector;
			FQuat WristRotation = FQuat::Identity;
			const TSharedPtr<FJsonObject>* Wrist = nullptr;
			if ((*Object)->TryGetObjectField(TEXT("wrist"), Wrist) && !ReadPose(**Wrist, FString(), WristLocation, WristRotation, Error))
			{
				return false;
			}
			double Scale = 1.0;
			(*Object)->TryGetNumberField(TEXT("scale"), Scale);
			TArray<FTransform> Transforms;
			if (!FXRScript::MakeHandJoints(FName(*Gesture), Hand, FTransform(WristRotation, WristLocation), float(Scale), Transforms))
			{
				Error = FString::Printf(TEXT("unknown hand shape \"%s\" or bad scale"), *Gesture);
				return false;
			}
			return Script.AddHandJoints(Time, Hand, Status, Transforms);
		}
		if (Entry.TryGetObjectField(TEXT("input"), Object))
		{
			EControllerHand Hand = EControllerHand::Right;
			if (!(*Object)->TryGetStringField(TEXT("hand"), Text) || !UE::XR::Private::ParseHandName(Text, Hand))
			{
				Error = TEXT("an input entry needs \"hand\": \"left\" or \"right\"");
				return false;
			}
			FString Button;
			double Value = 1.0;
			double Controller = 0.0;
			(*Object)->TryGetNumberField(TEXT("value"), Value);
			(*Object)->TryGetNumberField(TEXT("controller"), Controller);
			if (!(*Object)->TryGetStringField(TEXT("button"), Button) || !FMath::IsFinite(Value) || !FMath::IsFinite(Controller) ||
				Controller < 0.0 || Controller > 255.0)
			{
				Error = TEXT("an input entry needs \"button\", a finite \"value\" and a \"controller\" from 0 to 255");
				return false;
			}
			if (!Script.AddInput(Time, Hand, Button, float(Value), int32(Controller)))
			{
				Error = FString::Printf(TEXT("the %s controller's profile has no button \"%s\""), Hand == EControllerHand::Left ? TEXT("left") : TEXT("right"), *Button);
				return false;
			}
			return true;
		}
		if (Entry.TryGetObjectField(TEXT("headset"), Object))
		{
			bool bConnected = true;
			const int8 Connected = (*Object)->TryGetBoolField(TEXT("connected"), bConnected) ? int8(bConnected ? 1 : 0) : int8(-1);
			EHMDWornState Worn = EHMDWornState::Unknown;
			const bool bSetWorn = (*Object)->TryGetStringField(TEXT("worn"), Text);
			if (bSetWorn && !ParseWorn(Text, Worn))
			{
				Error = FString::Printf(TEXT("unknown worn state \"%s\""), *Text);
				return false;
			}
			return Script.AddHeadsetState(Time, Connected, Worn, bSetWorn);
		}
		Error = TEXT("a timeline entry holds one of \"hmd\", \"controller\", \"hand\", \"input\" or \"headset\"");
		return false;
	}
}

bool FXRScript::ParseJson(const FString& Text, FXRScript& OutScript, FString& OutError)
{
	OutError.Empty();
	TSharedPtr<FJsonObject> Root;
	if (!FJsonSerializer::Deserialize(TJsonReader<TCHAR>::Create(Text), Root) || !Root.IsValid())
	{
		OutError = TEXT("the script is not a JSON object");
		return false;
	}
	FXRScript Script;
	FString Value;
	if (Root->TryGetStringField(TEXT("system"), Value) && !Value.IsEmpty())
	{
		Script.SystemName = FName(*Value);
	}
	Root->TryGetStringField(TEXT("device"), Script.DeviceSystemName);
	Root->TryGetStringField(TEXT("version"), Script.VersionString);
	Root->TryGetBoolField(TEXT("connected"), Script.bConnected);
	Root->TryGetBoolField(TEXT("enabled"), Script.bEnabled);
	if (!ParseFlags(*Root, Script.SystemFlags, OutError))
	{
		return false;
	}
	if (Root->TryGetStringField(TEXT("worn"), Value) && !ParseWorn(Value, Script.WornState))
	{
		OutError = FString::Printf(TEXT("unknown worn state \"%s\""), *Value);
		return false;
	}
	if (Root->TryGetStringField(TEXT("trackingOrigin"), Value) && !ParseOrigin(Value, Script.TrackingOrigin))
	{
		OutError = FString::Printf(TEXT("unknown tracking origin \"%s\""), *Value);
		return false;
	}
	if (Root->TryGetNumberField(TEXT("eyeHeight"), Script.EyeHeight) && !FMath::IsFinite(Script.EyeHeight))
	{
		OutError = TEXT("\"eyeHeight\" is not a finite number");
		return false;
	}
	const TSharedPtr<FJsonObject>* Profiles = nullptr;
	if (Root->TryGetObjectField(TEXT("profiles"), Profiles))
	{
		(*Profiles)->TryGetStringField(TEXT("left"), Script.Profiles[0]);
		(*Profiles)->TryGetStringField(TEXT("right"), Script.Profiles[1]);
	}
	const TArray<TSharedPtr<FJsonValue>>* Timeline = nullptr;
	if (Root->TryGetArrayField(TEXT("timeline"), Timeline))
	{
		if (Timeline->Num() > XRScriptMaxEntries)
		{
			OutError = FString::Printf(TEXT("the timeline has more than %d entries"), XRScriptMaxEntries);
			return false;
		}
		for (int32 Index = 0; Index < Timeline->Num(); ++Index)
		{
			const TSharedPtr<FJsonObject>* Entry = nullptr;
			if (!(*Timeline)[Index].IsValid() || !(*Timeline)[Index]->TryGetObject(Entry))
			{
				OutError = FString::Printf(TEXT("timeline entry %d is not an object"), Index);
				return false;
			}
			FString EntryError;
			if (!ParseEntry(**Entry, Script, EntryError))
			{
				OutError = FString::Printf(TEXT("timeline entry %d: %s"), Index, EntryError.IsEmpty() ? TEXT("refused") : *EntryError);
				return false;
			}
		}
	}
	OutScript = MoveTemp(Script);
	return true;
}

bool FXRScript::LoadFile(const FString& Path, FXRScript& OutScript, FString& OutError)
{
	FString Text;
	if (!LoadCappedTextFile(Path, XRScriptMaxFileBytes, Text, OutError))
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

bool FXRScript::AddHMDPose(double Time, const FVector& Location, const FRotator& Rotation, ETrackingStatus Status)
{
	if (!CheckTime(Time))
	{
		return false;
	}
	if (Location.ContainsNaN() || Rotation.ContainsNaN())
	{
		UE_LOG(LogXR, Warning, TEXT("Headset pose at %f refused: not finite"), Time);
		return false;
	}
	FXRScriptPoseKey Key;
	Key.Time = Time;
	Key.Status = Status;
	Key.Location = Location;
	Key.Rotation = Rotation.Quaternion();
	InsertSorted(HMDKeys, Key);
	return true;
}

bool FXRScript::AddControllerPose(double Time, EControllerHand Hand, ETrackingStatus Status, const FVector& Location, const FRotator& Rotation)
{
	return AddControllerPose(Time, Hand, Status, Location, Rotation, Location, Rotation);
}

bool FXRScript::AddControllerPose(double Time, EControllerHand Hand, ETrackingStatus Status, const FVector& Location, const FRotator& Rotation,
	const FVector& AimLocation, const FRotator& AimRotation)
{
	if (!CheckTime(Time) || !CheckHand(Hand))
	{
		return false;
	}
	if (Location.ContainsNaN() || Rotation.ContainsNaN() || AimLocation.ContainsNaN() || AimRotation.ContainsNaN())
	{
		UE_LOG(LogXR, Warning, TEXT("Controller pose at %f refused: not finite"), Time);
		return false;
	}
	FXRScriptPoseKey Key;
	Key.Time = Time;
	Key.Status = Status;
	Key.Location = Location;
	Key.Rotation = Rotation.Quaternion();
	Key.AimLocation = AimLocation;
	Key.AimRotation = AimRotation.Quaternion();
	InsertSorted(ControllerKeys[HandIndex(Hand)], Key);
	return true;
}

bool FXRScript::AddHandJoints(double Time, EControllerHand Hand, ETrackingStatus Status, const TArray<FTransform>& Joints)
{
	if (!CheckTime(Time) || !CheckHand(Hand))
	{
		return false;
	}
	if (Status != ETrackingStatus::NotTracked && Joints.Num() != EHandKeypointCount)
	{
		UE_LOG(LogXR, Warning, TEXT("Hand key at %f refused: %d joints, not %d"), Time, Joints.Num(), EHandKeypointCount);
		return false;
	}
	for (const FTransform& Joint : Joints)
	{
		if (!IsFiniteTransform(Joint))
		{
			UE_LOG(LogXR, Warning, TEXT("Hand key at %f refused: a joint is not finite"), Time);
			return false;
		}
	}
	FXRScriptHandKey Key;
	Key.Time = Time;
	Key.Status = Status;
	if (Status != ETrackingStatus::NotTracked)
	{
		Key.Joints = Joints;
		for (FTransform& Joint : Key.Joints)
		{
			Joint.SetRotation(Joint.GetRotation().GetNormalized());
			Joint.SetScale3D(FVector::OneVector);
		}
	}
	InsertSorted(HandKeys[HandIndex(Hand)], Key);
	return true;
}

bool FXRScript::AddHandGesture(double Time, EControllerHand Hand, FName Gesture, const FTransform& Wrist, float Scale)
{
	TArray<FTransform> Joints;
	if (!MakeHandJoints(Gesture, Hand, Wrist, Scale, Joints))
	{
		UE_LOG(LogXR, Warning, TEXT("Hand shape \"%s\" at %f refused"), *Gesture.ToString(), Time);
		return false;
	}
	return AddHandJoints(Time, Hand, ETrackingStatus::Tracked, Joints);
}

bool FXRScript::AddHandLost(double Time, EControllerHand Hand)
{
	return AddHandJoints(Time, Hand, ETrackingStatus::NotTracked, TArray<FTransform>());
}

bool FXRScript::AddInput(double Time, EControllerHand Hand, const FString& Button, float Value, int32 ControllerId)
{
	if (!CheckTime(Time) || !CheckHand(Hand))
	{
		return false;
	}
	if (!FMath::IsFinite(Value))
	{
		UE_LOG(LogXR, Warning, TEXT("Input %s at %f refused: the value is not finite"), *Button, Time);
		return false;
	}
	FXRScriptInputKey Key;
	if (!ResolveButton(Hand, Button, Key.Key))
	{
		UE_LOG(LogXR, Warning, TEXT("Input %s at %f refused: the hand's profile has no such button"), *Button, Time);
		return false;
	}
	Key.Time = Time;
	Key.Hand = Hand;
	Key.Value = Value;
	Key.ControllerId = ControllerId;
	InsertSorted(InputKeys, Key);
	return true;
}

bool FXRScript::AddHeadsetState(double Time, int8 Connected, EHMDWornState Worn, bool bSetWorn)
{
	if (!CheckTime(Time))
	{
		return false;
	}
	FXRScriptHeadsetKey Key;
	Key.Time = Time;
	Key.Connected = Connected;
	Key.Worn = Worn;
	Key.bSetWorn = bSetWorn;
	InsertSorted(HeadsetKeys, Key);
	return true;
}

bool FXRScript::ResolveButton(EControllerHand Hand, const FString& Button, FKey& OutKey) const
{
	const int32 Side = HandIndex(Hand);
	if (Side < 0 || Button.IsEmpty())
	{
		return false;
	}
	for (const FComponentKey& Entry : GComponentKeys)
	{
		if (Button.Equals(Entry.Component, ESearchCase::IgnoreCase))
		{
			if (!ProfileHasComponent(Profiles[Side], Hand, Button))
			{
				return false;
			}
			OutKey = FKey(*FString::Printf(TEXT("MotionController_%s_%s"), Side == 0 ? TEXT("Left") : TEXT("Right"), Entry.KeySuffix));
			return OutKey.IsValid();
		}
	}
	// An engine key of the motion controllers, named in full.
	const FKey Direct(*Button);
	if (Direct.IsValid() && Button.StartsWith(TEXT("MotionController_")))
	{
		OutKey = Direct;
		return true;
	}
	return false;
}

bool FXRScript::MakeHandJoints(FName Gesture, EControllerHand Hand, const FTransform& Wrist, float Scale, TArray<FTransform>& OutJoints)
{
	OutJoints.Reset();
	if (HandIndex(Hand) < 0 || !FMath::IsFinite(Scale) || Scale <= 0.0f || Scale > 10.0f || Wrist.ContainsNaN())
	{
		return false;
	}
	FVector Joints[EHandKeypointCount];
	if (!ShapeOpenHand(Gesture, Joints))
	{
		return false;
	}
	const bool bLeft = Hand == EControllerHand::Left;
	for (int32 I = 0; I < EHandKeypointCount; ++I)
	{
		FVector Local = Joints[I] * double(Scale);
		if (bLeft)
		{
			Local.Y = -Local.Y;
		}
		Joints[I] = Local;
	}
	const FQuat WristRotation = Wrist.GetRotation().GetNormalized();
	for (int32 I = 0; I < EHandKeypointCount; ++I)
	{
		const FQuat LocalRotation = JointRotation(Joints, I);
		OutJoints.Add(FTransform(WristRotation * LocalRotation, Wrist.GetLocation() + WristRotation.RotateVector(Joints[I])));
	}
	return true;
}

float XRHandJointRadius(int32 Joint)
{
	return (Joint >= 0 && Joint < EHandKeypointCount) ? GJointRadii[Joint] : 0.0f;
}
