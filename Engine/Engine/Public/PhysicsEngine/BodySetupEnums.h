// Which collision a body answers simple and complex queries with.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "BodySetupEnums.generated.h"

UENUM()
enum ECollisionTraceFlag : int
{
	// Simple queries use the simple shapes, complex queries the triangles.
	CTF_UseDefault UMETA(DisplayName = "Project Default"),
	CTF_UseSimpleAndComplex UMETA(DisplayName = "Simple And Complex"),
	// Complex queries use the simple shapes too.
	CTF_UseSimpleAsComplex UMETA(DisplayName = "Use Simple Collision As Complex"),
	// Simple queries use the triangles too.
	CTF_UseComplexAsSimple UMETA(DisplayName = "Use Complex Collision As Simple"),
	CTF_MAX UMETA(Hidden),
};
