/*
 * Declares the one call that registers the service classes and commands.
 */
#pragma once

class CRuntimeRegistry;

void RegisterServiceClasses(CRuntimeRegistry& reg);
