# The pictures of the connection wizard, drawn for this program as SVG. Each is found by
# its bitmap id and the type SVG: the kinds of connection, then each element kind as the
# first element (its exits) and as the second (its inlets), the chosen line in orange.
set(connect_wizard_images ${CMAKE_CURRENT_LIST_DIR})
qoremu_add_resources(qoremu_gui RegisterConnectWizardImages
    361 SVG ${connect_wizard_images}/to-kind05-line1.svg
    362 SVG ${connect_wizard_images}/from-kind05-line1.svg
    364 SVG ${connect_wizard_images}/from-kind04-line1.svg
    367 SVG ${connect_wizard_images}/from-kind07-line1.svg
    368 SVG ${connect_wizard_images}/from-kind07-line2.svg
    369 SVG ${connect_wizard_images}/to-kind08-line1.svg
    370 SVG ${connect_wizard_images}/from-kind08-line1.svg
    371 SVG ${connect_wizard_images}/from-kind08-line2.svg
    372 SVG ${connect_wizard_images}/to-kind06-line1.svg
    379 SVG ${connect_wizard_images}/join-curve.svg
    380 SVG ${connect_wizard_images}/join-straight.svg
    381 SVG ${connect_wizard_images}/join-turn.svg
    382 SVG ${connect_wizard_images}/to-kind11-line1.svg
    383 SVG ${connect_wizard_images}/from-kind11-line1.svg
    384 SVG ${connect_wizard_images}/to-kind11-line2.svg
    385 SVG ${connect_wizard_images}/to-kind12-line1.svg
    386 SVG ${connect_wizard_images}/from-kind12-line1.svg
    387 SVG ${connect_wizard_images}/to-kind12-line2.svg
    388 SVG ${connect_wizard_images}/to-kind10-line1.svg
    389 SVG ${connect_wizard_images}/from-kind10-line1.svg
    390 SVG ${connect_wizard_images}/to-kind10-line2.svg
    391 SVG ${connect_wizard_images}/to-kind13-line1.svg
    392 SVG ${connect_wizard_images}/from-kind13-line1.svg
    393 SVG ${connect_wizard_images}/to-kind13-line2.svg
    394 SVG ${connect_wizard_images}/to-kind13-line3.svg
    395 SVG ${connect_wizard_images}/to-kind01-line1.svg
    396 SVG ${connect_wizard_images}/from-kind01-line1.svg
    397 SVG ${connect_wizard_images}/to-kind03-line1.svg
    398 SVG ${connect_wizard_images}/from-kind03-line1.svg
    399 SVG ${connect_wizard_images}/to-kind02-line1.svg
    400 SVG ${connect_wizard_images}/from-kind02-line1.svg
    401 SVG ${connect_wizard_images}/from-kind09-line3.svg
    402 SVG ${connect_wizard_images}/from-kind09-line2.svg
    403 SVG ${connect_wizard_images}/from-kind09-line1.svg
    404 SVG ${connect_wizard_images}/to-kind09-line1.svg
    405 SVG ${connect_wizard_images}/from-kind06-line2.svg
    407 SVG ${connect_wizard_images}/to-kind07-line1.svg
    408 SVG ${connect_wizard_images}/to-kind04-line1.svg
    409 SVG ${connect_wizard_images}/to-kind14-line1.svg
    410 SVG ${connect_wizard_images}/to-kind14-line2.svg
    411 SVG ${connect_wizard_images}/from-kind14-line1.svg
    412 SVG ${connect_wizard_images}/from-kind14-line2.svg
    413 SVG ${connect_wizard_images}/to-kind15-line1.svg
    414 SVG ${connect_wizard_images}/to-kind15-line2.svg
    415 SVG ${connect_wizard_images}/from-kind15-line1.svg
    416 SVG ${connect_wizard_images}/from-kind15-line2.svg
    422 SVG ${connect_wizard_images}/from-kind06-line1.svg)
