// Placeholder translation unit until the class registry arrives; keeps qoremu_core non-empty.
namespace qoremu
{
void RegisterAllClassesPlaceholder() {}
}
