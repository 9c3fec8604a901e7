#include "Data/VornicData.h"

#include "Misc/LimitSetting.h"
#include "UObject/UObjectGlobals.h"

int32 UVornicData::MainPackageID = 0;

namespace
{
// The furthest a package id may reach; ids come from documents and the network.
const TLimitSetting<int32> MaxPackageID(TEXT("VornicDocuments"), TEXT("MaxPackageID"), 65535, 1, 1 << 20);
constexpr int32 AdoptWindow = 10000;
}

UVornicPackage* UVornicData::AddPackage(int32 PackageID)
{
	if (PackageID < 0 || PackageID > MaxPackageID.Get() || GetPackage(PackageID))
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

uint32 UVornicData::Fnv1a32(const FString& Text)
{
	uint32 Hash = 0x811c9dc5u;
	for (int32 Index = 0; Index < Text.Len(); ++Index)
	{
		Hash ^= uint32(Text[Index]) & 0xffu;
		Hash *= 0x01000193u;
	}
	return Hash;
}

FGuid UVornicData::DerivedGuid(const FGuid& Base, const FString& Salt)
{
	const FString Key = Base.ToString(EGuidFormats::DigitsWithHyphensLower) + TEXT("#") + Salt;
	uint32 Words[4];
	for (int32 Word = 0; Word < 4; ++Word)
	{
		Words[Word] = Fnv1a32(FString::Printf(TEXT("%d|"), Word) + Key);
	}
	return FGuid(Words[0], Words[1], Words[2], Words[3]);
}

FGuid UVornicData::DerivedGuidOf(const FGuid& Source, int32 Counter)
{
	return DerivedGuid(Source, FString::Printf(TEXT("%d"), Counter));
}

FGuid UVornicData::DeriveNewGuid(const FGuid& Source)
{
	if (bUseRandomGuids || !Source.IsValid())
	{
		return FGuid::NewGuid();
	}
	int32& Counter = DerivationCounters.FindOrAdd(Source);
	FGuid Derived;
	for (int32 Try = 0; Try < AdoptWindow; ++Try)
	{
		++Counter;
		Derived = DerivedGuidOf(Source, Counter);
		if (!AnyPackageHolds(Derived))
		{
			break;
		}
	}
	return Derived;
}

FGuid UVornicData::DeriveGuid(const FGuid& Source)
{
	FGuid Derived;
	if (PreassignedDerivations.RemoveAndCopyValue(Source, Derived))
	{
		return Derived;
	}
	Derived = DeriveNewGuid(Source);
	if (DerivationCollector)
	{
		DerivationCollector->Add(TPair<FGuid, FGuid>(Source, Derived));
	}
	return Derived;
}

TOptional<FGuid> UVornicData::AdoptDerivedGuid(const FGuid& Source, TFunctionRef<bool(const FGuid&)> Test)
{
	if (bUseRandomGuids || !Source.IsValid())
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
