// The interface every viewer mesh component implements on top of its engine base: a list of mesh
// sections, each pointing at one shared scene geometry, the operations that create, replace and copy
// sections, and the rebuild operations that each component fills in (bounds, collision, drawing).
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"
#include "PhysicsEngine/BodySetupEnums.h"
#include "UObject/Interface.h"
#include "VornicMeshComponent.generated.h"

class FVornicGeometry;
class IVornicMeshComponent;
class UBodySetup;

// One section of a mesh component. The level-of-detail fields mean something on section 0 only.
struct VORNICRIZIZIRI_API FVornicMeshSection
{
	TSharedPtr<FVornicGeometry> Geometry;
	bool bSectionVisible = true;
	bool bEnableCollision = false;
	uint8 LOD1SectionIndex = 0;
	bool bLODHide = false;
	float LOD1Distance = 0.f;
	float LOD2Distance = 0.f;
	float HideLODDistance = 0.f;
	float LOD1ScreenSize = 0.f;
	float LOD2ScreenSize = 0.f;
	float HideLODScreenSize = 0.f;
	bool bHasLOD = false;

	// Releases the geometry, visible again, no collision; the level-of-detail fields stay.
	void Reset()
	{
		Geometry.Reset();
		bSectionVisible = true;
		bEnableCollision = false;
	}
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnVornicMeshVisibilityChanged, IVornicMeshComponent*, bool);

UINTERFACE(MinimalAPI)
class UVornicMeshComponent : public UInterface
{
	GENERATED_BODY()
};

class VORNICRIZIZIRI_API IVornicMeshComponent
{
	GENERATED_BODY()

public:
	// The engine object that implements the interface.
	virtual UObject* _getUObject() const { return nullptr; }
	// Section Index takes Geometry (its flags and level-of-detail values stay) and the component
	// rebuilds; false, with no change, for an index outside the list or a geometry that is not valid.
	virtual bool UpdateMeshSection(int32 Index, TSharedPtr<FVornicGeometry> Geometry);
	// Custom-depth rendering and stencil of the component (highlighting).
	virtual void SetRenderDepthAndSetncil(bool bRenderCustomDepth, int32 Stencil) = 0;
	// Rebuild with collision cooked off the game thread; OnDone runs when it is complete.
	virtual void UpdateMeshCompAsync(FSimpleDelegate OnDone) = 0;
	// Rebuild bounds and collision at once and refresh rendering.
	virtual void UpdateMeshComp() = 0;
	virtual void UpdateLocalBounds() = 0;
	virtual void CreateVornicMeshBodySetup() = 0;
	virtual void UpdateCollision() = 0;
	virtual void UpdateCollisionAsync() = 0;

	// Section Index (the list grows to it) is reset and takes the geometry, visible, with the
	// collision flag given; then the component rebuilds. False for a geometry that is not valid or
	// a negative index.
	bool CreateMeshSection(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision);
	// The same with collision on and no rebuild (the caller rebuilds later).
	bool CreateMeshSectionWithoutUpate(int32 Index, TSharedPtr<FVornicGeometry> Geometry);
	// Appends a section sharing the source's geometry and flags, level-of-detail values at their
	// defaults; no rebuild. False when the source's geometry is not valid.
	bool CopyMeshSection(const FVornicMeshSection& Source);
	// The section, null outside the list. The pointer lives until the list changes.
	FVornicMeshSection* GetMeshSection(int32 Index);
	const FVornicMeshSection* GetMeshSection(int32 Index) const;
	int32 GetNumMeshSections() const { return MeshSections.Num(); }
	// The geometry of section Index, null when there is none.
	TSharedPtr<FVornicGeometry> GetSectionGeometry(int32 Index) const;
	// Bounds of every section geometry with a valid box, in the component's space; zero without one.
	FBoxSphereBounds GetSectionsLocalBounds() const;

	// The collision body of a mesh component: a new one owned by Owner (public for templates).
	static UBodySetup* NewMeshBodySetup(UObject* Owner, bool bTemplate, ECollisionTraceFlag TraceFlag);
	// Readies a body for new cooking: no convex shapes, the trace flag, a new key, old data dropped.
	static void ResetBodySetupForCooking(UBodySetup* Body, ECollisionTraceFlag TraceFlag);

	FOnVornicMeshVisibilityChanged OnMeshVisibilityChanged;
	TArray<FVornicMeshSection> MeshSections;

private:
	bool SetSection(int32 Index, const TSharedPtr<FVornicGeometry>& Geometry, bool bEnableCollision);
};
