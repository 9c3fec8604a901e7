#include "Data/VornicData.h"

#include "UObject/UObjectGlobals.h"

int32 UVornicData::MainPackageID = 0;

namespace
{
// The furthest a package id may reach; ids come from documents and the network.
constexpr int32 MaxPackageID = 65535;
constexpr int32 AdoptWindow = 10000;
}

UVornicPackage* UVornicData::AddPackage(int32 PackageID)
{
	if (PackageID < 0 || PackageID > MaxPackageID || GetPackage(PackageID))
	{
		return nullptr;
	}
	if (Packages.Num() <= PackageID)
	{
		Packages.SetNum(PackageID + 1);
	}
	UVornicPackage* Package = NewObject<UVornicPackage>(this);
	Package->InitPackage(PackageID);
	Packages[PackageID] = Package;
	if (PendingNetEntities)
	{
		TArray<FVornicEntityRef> Waiting;
		if (PendingNetEntities->RemoveAndCopyValue(PackageID, Waiting))
		{
			for (const FVornicEntityRef& Ref : Waiting)
			{
				Package->AddEntity(Ref);
			}
		}
	}
	return Package;
}

void UVornicData::RemovePackage(int32 PackageID)
{
	if (!Packages.IsValidIndex(PackageID) || !Packages[PackageID])
	{
		return;
	}
	UVornicPackage* Package = Packages[PackageID];
	Package->BeginDestroyPackage();
	Packages[PackageID] = nullptr;
	Package->MarkAsGarbage();
}

UVornicPackage* UVornicData::GetPackage(int32 PackageID) const
{
	if (!Packages.IsValidIndex(PackageID))
	{
		return nullptr;
	}
	UVornicPackage* Package = Packages[PackageID];
	return (Package && !Package->IsBeingDestroyed()) ? Package : nullptr;
}

void UVornicData::ListValidPackages(TArray<UVornicPackage*>& Out) const
{
	Out.Reset();
	for (UVornicPackage* Package : Packages)
	{
		if (Package && !Package->IsBeingDestroyed())
		{
			Out.Add(Package);
		}
	}
}

const FVornicEntityRef* UVornicData::FindRef(const FVornicGUID& Key) const
{
	if (!Key.IsValid() || Key.PackageID < 0)
	{
		return nullptr;
	}
	const UVornicPackage* Package = GetPackage(Key.PackageID);
	return Package ? Package->GetEntityRef(Key) : nullptr;
}

void UVornicData::AddNetEntity(IVornicEntity* Entity)
{
	if (!Entity)
	{
		return;
	}
	const FVornicEntityRef Ref(Entity);
	if (UVornicPackage* Package = GetPackage(Ref.GetKey().PackageID))
	{
		Package->AddEntity(Ref);
		return;
	}
	if (PendingNetEntities && Ref.GetKey().IsValid())
	{
		PendingNetEntities->FindOrAdd(Ref.GetKey().PackageID).Add(Ref);
	}
}

bool UVornicData::AnyPackageHolds(const FGuid& Guid) const
{
	for (const UVornicPackage* Package : Packages)
	{
		if (Package && !Package->IsBeingDestroyed() && Package->HasEntityGuid(Guid))
		{
			return true;
		}
	}
	return false;
}

FGuid UVornicData::DerivedGuidOf(const FGuid& Source, int32 Counter)
{
	return FGuid::NewDeterministicGuid(Source.ToString() + TEXT("/") + FString::Printf(TEXT("%d"), Counter));
}

FGuid UVornicData::DeriveGuid(const FGuid& Source)
{
	FGuid Derived;
	if (PreassignedDerivations.RemoveAndCopyValue(Source, Derived))
	{
	}
	else if (!bDerivationEnabled || !Source.IsValid())
	{
		Derived = FGuid::NewGuid();
	}
	else
	{
		int32& Counter = DerivationCounters.FindOrAdd(Source);
		do
		{
			++Counter;
			Derived = DerivedGuidOf(Source, Counter);
		} while (AnyPackageHolds(Derived));
	}
	if (DerivationCollector)
	{
		DerivationCollector->Add(TPair<FGuid, FGuid>(Source, Derived));
	}
	return Derived;
}

TOptional<FGuid> UVornicData::AdoptDerivedGuid(const FGuid& Source, TFunctionRef<bool(const FGuid&)> Test)
{
	if (!bDerivationEnabled || !Source.IsValid())
	{
		return TOptional<FGuid>();
	}
	const int32 Current = DerivationCounters.FindRef(Source);
	for (int32 Step = 1; Step <= AdoptWindow; ++Step)
	{
		const FGuid Candidate = DerivedGuidOf(Source, Current + Step);
		if (!AnyPackageHolds(Candidate))
		{
			break;
		}
		if (Test(Candidate))
		{
			DerivationCounters.Add(Source, Current + Step);
			return Candidate;
		}
	}
	return TOptional<FGuid>();
}
