#pragma once

namespace Vornic
{

class CVornic3DObject;

// Plug-in point for Boolean operations between 3D objects. The application registers its
// implementation and owns it; the library never creates or deletes one.
class CVornicBooleanOperationsUtilityBase
{
public:
	CVornicBooleanOperationsUtilityBase();
	virtual ~CVornicBooleanOperationsUtilityBase() = 0;

	// The union of a and b into result; true on success.
	virtual bool Union(CVornic3DObject* a, CVornic3DObject* b, CVornic3DObject* result) = 0;
	// a minus b into result; true on success.
	virtual bool Difference(CVornic3DObject* a, CVornic3DObject* b, CVornic3DObject* result) = 0;

	static CVornicBooleanOperationsUtilityBase* getInstance();
	static void SetInstance(CVornicBooleanOperationsUtilityBase* utility);

private:
	static CVornicBooleanOperationsUtilityBase* instance;
};

// Plug-in point for mesh decimation, registered and owned by the application.
class CVornicDecimationUtilityBase
{
public:
	CVornicDecimationUtilityBase();
	virtual ~CVornicDecimationUtilityBase() = 0;

	// Reduces the object's polygons to about ratio (0..1) of their number; true on success.
	virtual bool Decimate(CVornic3DObject* object, double ratio) = 0;

	static CVornicDecimationUtilityBase* getInstance();
	static void SetInstance(CVornicDecimationUtilityBase* utility);

private:
	static CVornicDecimationUtilityBase* instance;
};

} // namespace Vornic
