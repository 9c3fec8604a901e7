// Scene entities: the entity interface, the base of plain data objects, and references to
// registered entities.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"

class UObject;
class UVornicData;
class UVornicPackage;

class VORNICRIZIZIRI_API IVornicEntity
{
public:
	virtual void SetEntityGuid(const FVornicGUID& Guid) = 0;
	virtual const FVornicGUID& GetEntityGuid() const = 0;
	virtual int32 GetEntityType() const = 0;
	virtual bool IsUObject() const = 0;
	virtual UObject* AsUObject() = 0;
	virtual const UObject* AsUObject() const = 0;
	virtual bool IsNetEntity() const = 0;
	virtual bool IsNetCopy() const = 0;
	virtual bool IsNetRuntime() const = 0;
	virtual void OnNetEntityAdded(UVornicPackage* Package) = 0;
	virtual ~IVornicEntity() = default;
};

// Base of the plain data objects (transforms, mesh tables, ...): holds the key and answers the
// engine-object and network questions with false or null.
class VORNICRIZIZIRI_API IVornicObject : public IVornicEntity
{
public:
	void SetEntityGuid(const FVornicGUID& Guid) override { EntityGuid = Guid; }
	const FVornicGUID& GetEntityGuid() const override { return EntityGuid; }
	int32 GetEntityType() const override { return 0; }
	bool IsUObject() const override { return false; }
	UObject* AsUObject() override { return nullptr; }
	const UObject* AsUObject() const override { return nullptr; }
	bool IsNetEntity() const override { return false; }
	bool IsNetCopy() const override { return false; }
	bool IsNetRuntime() const override { return false; }
	void OnNetEntityAdded(UVornicPackage*) override {}

private:
	FVornicGUID EntityGuid;
};

// Base of the replicated engine actors that are package entities besides the nodes (materials,
// sequences): holds the key and answers as a network entity, since these actors replicate.
class VORNICRIZIZIRI_API IVornicActorEntity : public IVornicEntity
{
public:
	void SetEntityGuid(const FVornicGUID& Guid) override { ActorEntityGuid = Guid; }
	const FVornicGUID& GetEntityGuid() const override { return ActorEntityGuid; }
	int32 GetEntityType() const override { return 0; }
	bool IsUObject() const override { return true; }
	UObject* AsUObject() override;
	const UObject* AsUObject() const override;
	bool IsNetEntity() const override { return true; }
	bool IsNetCopy() const override { return false; }
	bool IsNetRuntime() const override { return false; }
	void OnNetEntityAdded(UVornicPackage*) override {}

protected:
	FVornicGUID ActorEntityGuid;
};

// The entity as the kind the caller expects, null when it is another kind. Keys from documents and
// peers can name any entity (a vertex table's key in a node's polygon table field, one key for two
// tables): every look-up that expects a kind goes through these, so that an entity of another kind
// counts as a missing one.
template <typename T, typename From>
T* CastEntity(From* Entity)
{
	return dynamic_cast<T*>(Entity);
}

template <typename T, typename From>
TSharedPtr<T> CastEntity(const TSharedPtr<From>& Entity)
{
	return CastEntity<T>(Entity.Get()) ? StaticCastSharedPtr<T>(Entity) : TSharedPtr<T>();
}

// A reference to a registered entity. Engine objects are held weakly (the entity pointer counts only
// while the object lives); plain data objects are shared.
struct VORNICRIZIZIRI_API FVornicEntityRef
{
	FVornicEntityRef() = default;
	explicit FVornicEntityRef(IVornicEntity* InEntity);
	explicit FVornicEntityRef(const TSharedPtr<IVornicObject>& InObject);

	// The engine object behind the reference while it lives, else null.
	UObject* GetUObject() const;
	// The entity while it lives, else null.
	IVornicEntity* GetEntity() const;
	const TSharedPtr<IVornicObject>& GetObject() const { return Object; }
	// The plain data object behind the reference (null for engine objects).
	const TSharedPtr<IVornicObject>& GetVornicObject() const { return Object; }
	bool IsUObject() const { return bIsUObject; }
	// The live entity's type code, 0 when the entity is gone.
	int32 GetEntityType() const
	{
		const IVornicEntity* Live = GetEntity();
		return Live ? Live->GetEntityType() : 0;
	}
	bool IsValid() const { return GetEntity() != nullptr; }
	const FVornicGUID& GetKey() const { return Key; }

	// A reference by key alone, resolved through the packages of the scene data.
	static FVornicEntityRef ByKey(const FVornicGUID& InKey);
	// The registered reference of this key in its package, null when unknown.
	FVornicEntityRef* Resolve(const UVornicData* Data) const;

private:
	FVornicGUID Key;
	IVornicEntity* Entity = nullptr;
	TWeakObjectPtr<UObject> WeakObject;
	TSharedPtr<IVornicObject> Object;
	bool bIsUObject = false;
};
