// Loaded-data records: everything a read produces travels from the read thread to the game thread as
// one of these, held by thread-safe shared pointers and queued through the read's package. The game
// thread dispatches on the kind code, then on a second code for actors, actions, materials and
// questions.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Queue.h"
#include "Data/VornicEntity.h"
#include "Templates/Casts.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"

class UObject;

// What a record built, held weakly: a built actor that is destroyed (and collected) before the read
// ends reads as null rather than as freed memory. Used as a plain object pointer.
class FVornicLoadedObject
{
public:
	FVornicLoadedObject() = default;
	FVornicLoadedObject(UObject* InObject) : Weak(InObject) {}
	FVornicLoadedObject& operator=(UObject* InObject)
	{
		Weak = InObject;
		return *this;
	}
	UObject* Get() const { return Weak.Get(); }
	operator UObject*() const { return Weak.Get(); }
	UObject* operator->() const { return Weak.Get(); }

private:
	TWeakObjectPtr<UObject> Weak;
};

template <typename To>
To* Cast(const FVornicLoadedObject& Object)
{
	return Cast<To>(Object.Get());
}

// Kind codes answered by GetType.
namespace EVornicLoadedKind
{
enum Type : int32
{
	Progress = 0,
	Query = 1,
	UserQuery = 2,
	SceneType = 3,
	Plain = 4,
	Actor = 5,
	BasicMaterial = 6,
	Texture = 7,
	Action = 8,
	Light = 9,
	BasicLight = 10,
	RenderInfo = 11,
	Docking = 12,
	VREventData = 13,
	EventResponseSystem = 14,
	Event = 15,
	Response = 16,
	DynamicNode = 17,
	DynamicConnection = 18,
	Note = 19,
	Grass = 20,
	GrassPart = 21,
	EventDiagram = 23,
	WatchVariable = 24,
	QuizData = 25,
	Drawing = 26,
	VoiceCommand = 27,
	MorphingTable = 28,
	SkeletonTable = 29,
	WrittenLanguage = 30,
	AIAgent = 31,
	SnapSettings = 32,
};
}

// Carries a plain data object from its creation on the read thread to its shared owner on the game
// thread. Until the first ToSharedPtr the reference owns the object.
struct VORNICRIZIZIRI_API FVornicReadReference
{
	explicit FVornicReadReference(IVornicObject* InObject = nullptr) : RawObject(InObject) {}
	FVornicReadReference(const FVornicReadReference&) = delete;
	FVornicReadReference& operator=(const FVornicReadReference&) = delete;
	~FVornicReadReference()
	{
		if (!SharedObject)
		{
			delete RawObject;
		}
	}

	// The object in its shared owner, made on the first call (game thread); the same owner afterwards.
	// Null when the object is not a T.
	template <typename T>
	TSharedPtr<T> ToSharedPtr()
	{
		if (!SharedObject && RawObject)
		{
			SharedObject = TSharedPtr<IVornicObject>(RawObject);
		}
		return CastEntity<T>(SharedObject);
	}

	// The object as created (read thread, and for looking at it before it is handed over); null when
	// it is not a T.
	template <typename T>
	T* Get() const
	{
		return CastEntity<T>(RawObject);
	}

	// Whether the object is a T.
	template <typename T>
	bool Is() const
	{
		return Get<T>() != nullptr;
	}

	TSharedPtr<IVornicObject> SharedObject;
	IVornicObject* RawObject = nullptr;
};

using FVornicReadReferencePtr = TSharedPtr<FVornicReadReference>;

// Base of every record. A record is written only before FinishLoad and only read afterwards; the game
// thread alone sets Entity and Object.
struct VORNICRIZIZIRI_API FVornicLoadedData
{
	virtual ~FVornicLoadedData() = default;
	virtual int32 GetType() const { return EVornicLoadedKind::Plain; }
	virtual bool NeedFinalization() const { return false; }

	FVornicGUID GUID;
	IVornicEntity* Entity = nullptr;
	FVornicLoadedObject Object;
	FVornicReadReferencePtr Reference;
};

using FVornicLoadedDataPtr = TSharedPtr<FVornicLoadedData>;

// The record queue: one producer (the read thread), one consumer (the game thread), no lock.
using FVornicRecordQueue = TQueue<FVornicLoadedDataPtr, EQueueMode::Spsc>;

// Actor records: nodes, materials, sequences and scene states; the second code is the actor kind.
struct VORNICRIZIZIRI_API FVornicLoadedActorData : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Actor; }
	bool NeedFinalization() const override { return true; }
	virtual int32 GetLoadedActorType() const = 0;
};

// Switches the viewer's scene type: 0 3D, 1 360.
struct VORNICRIZIZIRI_API FVornicLoadedSceneType : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::SceneType; }
	int32 SceneType = 0;
};

// One progress report: a percentage from 0 to 100, the stage and the action in it, and inside the long
// passes the items done and the items of the range.
struct VORNICRIZIZIRI_API FVornicLoadedProgress : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Progress; }
	FString Title;
	FString Detail;
	int32 Percent = 0;
	int32 ItemIndex = 0;
	int32 ItemCount = 0;
};
