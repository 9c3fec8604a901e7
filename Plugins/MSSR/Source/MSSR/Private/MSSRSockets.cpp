// Socket discovery and present socket transforms: mesh sockets, instanced mesh sockets (once per
// instance) and the two ends of splines.
#include "MSSRBPLibrary.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SplineComponent.h"
#include "MSSRSearch.h"

namespace MSSR
{
	// Gives the path of the object's class, or an empty shared path for null. The reference points
	// into the calling thread's own table, so no lock is needed.
	const FSoftObjectPath& ClassPathOf(const UObject* Object)
	{
		// Classes live as long as the program: their paths are made once per thread, each kept
		// where it stays.
		thread_local TMap<const UClass*, TUniquePtr<FSoftObjectPath>> Paths;
		static const FSoftObjectPath None;
		const UClass* Class = Object ? Object->GetClass() : nullptr;
		if (!Class)
		{
			return None;
		}
		// The table holds pointers, so when it grows only the pointers move and references
		// returned earlier stay valid.
		if (const TUniquePtr<FSoftObjectPath>* Known = Paths.Find(Class))
		{
			return **Known;
		}
		return *Paths.Add(Class, MakeUnique<FSoftObjectPath>(Class));
	}

	// Splits each distinct name once per thread. The split depends on the name alone, so a stored
	// entry never goes stale, and it stays at its address as in ClassPathOf.
	const FSplitName& SplitOf(FName SocketName)
	{
		thread_local TMap<FName, TUniquePtr<FSplitName>> Splits;
		if (const TUniquePtr<FSplitName>* Known = Splits.Find(SocketName))
		{
			return **Known;
		}
		TUniquePtr<FSplitName> Split = MakeUnique<FSplitName>();
		UMSSRBPLibrary::SplitName(SocketName.ToString(), Split->Name, Split->Rest);
		return *Splits.Add(SocketName, MoveTemp(Split));
	}

	FSoftObjectPath SplineClassPath()
	{
		static const FSoftObjectPath Path(USplineComponent::StaticClass());
		return Path;
	}

	// Compares paths, so a listed class need not be loaded. Only the exact class matches: a
	// subclass has another path and must be listed itself.
	bool IsListed(const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes, const FSoftObjectPath& ClassPath)
	{
		for (const TSoftClassPtr<UPrimitiveComponent>& Entry : Classes)
		{
			if (Entry.ToSoftObjectPath() == ClassPath)
			{
				return true;
			}
		}
		return false;
	}

	bool ListsSplines(const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes)
	{
		return IsListed(Classes, SplineClassPath());
	}

	FTransform SplineEndTransform(const USplineComponent* Spline, bool bStart)
	{
		if (bStart)
		{
			// A spline's direction at its first point runs into the curve. The half turn makes
			// this end face outward, as the last point already does, so either end can meet
			// another socket.
			return FTransform(FRotator(0.0, 180.0, 0.0)) * Spline->GetTransformAtSplinePoint(0, ESplineCoordinateSpace::World, true);
		}
		return Spline->GetTransformAtSplinePoint(Spline->GetNumberOfSplinePoints() - 1, ESplineCoordinateSpace::World, true);
	}

	// Gives the ForwardDot value of two axes that are MaxAngle away from exactly opposite. For 75
	// this is cos(105), about -0.26; 0 gives -1, and larger angles raise the value.
	float AngleLimit(float MaxAngle)
	{
		return float(FMath::Cos((180.0 - double(MaxAngle)) * UE_DOUBLE_PI / 180.0));
	}

	// Runs from -1, when the sockets face each other, to 1, when they point the same way. Scale
	// plays no part.
	double ForwardDot(const FTransform& A, const FTransform& B)
	{
		return FVector::DotProduct(A.GetRotation().GetAxisX().GetSafeNormal(), B.GetRotation().GetAxisX().GetSafeNormal());
	}
}

namespace
{
	void SocketEntries(const USceneComponent* Component, TArray<FName>& Out)
	{
		TArray<FComponentSocketDescription> Listed;
		Component->QuerySupportedSockets(Listed);
		for (const FComponentSocketDescription& Entry : Listed)
		{
			// Components can list bones here as well; only true sockets are taken.
			if (Entry.Type == EComponentSocketType::Socket)
			{
				Out.Add(Entry.Name);
			}
		}
	}

	FTransform InstanceWorld(const UInstancedStaticMeshComponent* Instanced, int32 Index)
	{
		FTransform Instance = FTransform::Identity;
		Instanced->GetInstanceTransform(Index, Instance, true);
		return Instance;
	}
}

// The order of the casts matters: splines and instanced meshes are primitives too, and in the
// general branch an instanced mesh would yield each socket once instead of once per instance.
bool UMSSRBPLibrary::GetAllSockets(TArray<FSnapSocket>& Sockets, UActorComponent* Component)
{
	if (!IsValid(Component))
	{
		return false;
	}
	if (USplineComponent* Spline = Cast<USplineComponent>(Component))
	{
		const FString ObjectName = Spline->GetName();
		FString Name;
		FString Rest;
		SplitName(ObjectName, Name, Rest);
		// A spline's rules come from its component name, split before the end suffix is added. A
		// spline called Pipe_R45 gives both ends the name Pipe and the parameters R45, with full
		// names Pipe_R45_0 and Pipe_R45_1. GetSocketTransform tells the ends apart by that last
		// digit.
		Sockets.Emplace(Spline, Name, Rest, MSSR::SplineEndTransform(Spline, true), FName(*(ObjectName + TEXT("_0"))), 0);
		Sockets.Emplace(Spline, Name, Rest, MSSR::SplineEndTransform(Spline, false), FName(*(ObjectName + TEXT("_1"))), 0);
		return true;
	}
	if (UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component))
	{
		TArray<FName> Names;
		SocketEntries(Instanced, Names);
		const int32 Count = Instanced->GetInstanceCount();
		if (Names.Num() == 0 || Count == 0)
		{
			return false;
		}
		// Instance transforms are read once and reused for every name: 3 sockets on 100 instances
		// need 100 reads and append 300 entries.
		TArray<FTransform> Instances;
		Instances.Reserve(Count);
		for (int32 I = 0; I < Count; ++I)
		{
			Instances.Add(InstanceWorld(Instanced, I));
		}
		for (const FName& SocketName : Names)
		{
			const MSSR::FSplitName& Split = MSSR::SplitOf(SocketName);
			// The socket is taken relative to the component because the instance transform is
			// already in world space; a world socket transform would count the component's
			// placement twice.
			const FTransform Local = Instanced->GetSocketTransform(SocketName, RTS_Component);
			for (int32 I = 0; I < Count; ++I)
			{
				Sockets.Emplace(Instanced, Split.Name, Split.Rest, Local * Instances[I], SocketName, I);
			}
		}
		return true;
	}
	UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
	if (!Primitive)
	{
		return false;
	}
	TArray<FName> Names;
	SocketEntries(Primitive, Names);
	for (const FName& SocketName : Names)
	{
		const MSSR::FSplitName& Split = MSSR::SplitOf(SocketName);
		Sockets.Emplace(Primitive, Split.Name, Split.Rest, Primitive->GetSocketTransform(SocketName, RTS_World), SocketName, 0);
	}
	return Names.Num() > 0;
}

// Reads the component as it stands now and ignores the stored Socket.T, which may be out of date.
FTransform UMSSRBPLibrary::GetSocketTransform(const FSnapSocket& Socket)
{
	UPrimitiveComponent* Component = Socket.Comp.Get();
	if (!IsValid(Component))
	{
		return FTransform::Identity;
	}
	// Spline ends are names made up by GetAllSockets, so they must be resolved here; the overload
	// below has no spline case.
	if (const USplineComponent* Spline = Cast<USplineComponent>(Component))
	{
		return MSSR::SplineEndTransform(Spline, Socket.FullName.ToString().EndsWith(TEXT("0")));
	}
	return GetSocketTransform(Component, Socket.FullName, Socket.Index);
}

// Index matters only for instanced meshes, where the product must match the one in GetAllSockets,
// or a refreshed socket would differ from the one found.
FTransform UMSSRBPLibrary::GetSocketTransform(UPrimitiveComponent* Component, FName SocketName, int32 Index)
{
	if (!IsValid(Component))
	{
		return FTransform::Identity;
	}
	if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component))
	{
		return Instanced->GetSocketTransform(SocketName, RTS_Component) * InstanceWorld(Instanced, Index);
	}
	return Component->GetSocketTransform(SocketName, RTS_World);
}
