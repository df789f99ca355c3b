// The methods of the Android classes that generated classes extend, for the
// output-name checks: a program method given one of these names with the
// same parameter types would override or hide the platform's method.
//
// Taken from the public Android API of the levels a build compiles against
// (API levels 17 to 25, the choices of "编译用安卓SDK API级别"): the public
// and protected methods each class declares, by name and the simple names of
// their parameter types, the union over those levels. The stub android.jar
// the project builds holds only what the base class library uses, so the
// table is kept here. A class names its superclass; the lookup follows the
// chain to Object.
#include <string>
#include <vector>

#include "android/precompile/javamethods.h"

namespace {

// One class of the table: its name, the name that continues the lookup chain, and its own methods
// as one text that AppendMethods splits into signatures on first use. The struct holds only
// pointers to string literals, so the table needs no construction at run time and its entries stay
// valid for the whole program.
struct ANDROID_API_CLASS {
    // FindClass compares this both whole and by the part after the last dot, so a caller may pass
    // "android.app.Activity" or just "Activity"; the simple names in the table all differ from one
    // another, which keeps the short form unambiguous.
    const char16_t* name;        // full name
    // The chain ends at the entry with null here. A superclass name missing from the table ends it
    // too, since FindClass then returns null, so a class's own methods still come back even if its
    // parent is not listed.
    const char16_t* superclass;  // full name; null for Object
    // Blanks only separate entries. Inside the parentheses a parameter is the text between commas,
    // taken as it stands: "getString(int,Object[])" gives the types "int" and "Object[]", and a
    // blank after a comma would become part of the type. Empty parentheses give a method with no
    // parameters. Types are written by simple name, nested types by their last part (Callback,
    // LayoutParams), and generic types without arguments (List, Class).
    const char16_t* methods;     // "name(Type,Type)" separated by blanks
};

// Entries are found by name, not by position, so the chain does not depend on their order, and a
// superclass may stand before or after its subclasses. The order does fix the index of each
// entry's parsed methods in kRead, which is built by walking this array. Each method text holds
// only what that class itself declares; inherited methods come from walking the superclass names.
// The longest chain here has five entries: Activity, ContextThemeWrapper, ContextWrapper, Context,
// Object.
const ANDROID_API_CLASS kAndroidApi[] = {
    {u"java.lang.Object", nullptr,
     u"equals(Object) hashCode() toString() clone() finalize() getClass() notify() notifyAll() wait() wait(long) "
     u"wait(long,int)"},

    {u"android.content.Context", u"java.lang.Object",
     u"getAssets() getResources() getPackageManager() getContentResolver() getMainLooper() getApplicationContext() "
     u"registerComponentCallbacks(ComponentCallbacks) unregisterComponentCallbacks(ComponentCallbacks) getText(int) "
     u"getString(int) getString(int,Object[]) getColor(int) getDrawable(int) getColorStateList(int) setTheme(int) "
     u"getTheme() obtainStyledAttributes(int[]) obtainStyledAttributes(int,int[]) "
     u"obtainStyledAttributes(AttributeSet,int[]) obtainStyledAttributes(AttributeSet,int[],int,int) "
     u"getClassLoader() getPackageName() getApplicationInfo() getPackageResourcePath() getPackageCodePath() "
     u"getSharedPreferences(String,int) moveSharedPreferencesFrom(Context,String) deleteSharedPreferences(String) "
     u"openFileInput(String) openFileOutput(String,int) deleteFile(String) getFileStreamPath(String) getDataDir() "
     u"getFilesDir() getNoBackupFilesDir() getExternalFilesDir(String) getExternalFilesDirs(String) getObbDir() "
     u"getObbDirs() getCacheDir() getCodeCacheDir() getExternalCacheDir() getExternalCacheDirs() "
     u"getExternalMediaDirs() fileList() getDir(String,int) openOrCreateDatabase(String,int,CursorFactory) "
     u"openOrCreateDatabase(String,int,CursorFactory,DatabaseErrorHandler) moveDatabaseFrom(Context,String) "
     u"deleteDatabase(String) getDatabasePath(String) databaseList() getWallpaper() peekWallpaper() "
     u"getWallpaperDesiredMinimumWidth() getWallpaperDesiredMinimumHeight() setWallpaper(Bitmap) "
     u"setWallpaper(InputStream) clearWallpaper() startActivity(Intent) startActivity(Intent,Bundle) "
     u"startActivities(Intent[]) startActivities(Intent[],Bundle) startIntentSender(IntentSender,Intent,int,int,int) "
     u"startIntentSender(IntentSender,Intent,int,int,int,Bundle) sendBroadcast(Intent) sendBroadcast(Intent,String) "
     u"sendOrderedBroadcast(Intent,String) "
     u"sendOrderedBroadcast(Intent,String,BroadcastReceiver,Handler,int,String,Bundle) "
     u"sendBroadcastAsUser(Intent,UserHandle) sendBroadcastAsUser(Intent,UserHandle,String) "
     u"sendOrderedBroadcastAsUser(Intent,UserHandle,String,BroadcastReceiver,Handler,int,String,Bundle) "
     u"sendStickyBroadcast(Intent) "
     u"sendStickyOrderedBroadcast(Intent,BroadcastReceiver,Handler,int,String,Bundle) removeStickyBroadcast(Intent) "
     u"sendStickyBroadcastAsUser(Intent,UserHandle) "
     u"sendStickyOrderedBroadcastAsUser(Intent,UserHandle,BroadcastReceiver,Handler,int,String,Bundle) "
     u"removeStickyBroadcastAsUser(Intent,UserHandle) registerReceiver(BroadcastReceiver,IntentFilter) "
     u"registerReceiver(BroadcastReceiver,IntentFilter,String,Handler) unregisterReceiver(BroadcastReceiver) "
     u"startService(Intent) stopService(Intent) bindService(Intent,ServiceConnection,int) "
     u"unbindService(ServiceConnection) startInstrumentation(ComponentName,String,Bundle) getSystemService(String) "
     u"getSystemService(Class) getSystemServiceName(Class) checkPermission(String,int,int) "
     u"checkCallingPermission(String) checkCallingOrSelfPermission(String) checkSelfPermission(String) "
     u"enforcePermission(String,int,int,String) enforceCallingPermission(String,String) "
     u"enforceCallingOrSelfPermission(String,String) grantUriPermission(String,Uri,int) revokeUriPermission(Uri,int) "
     u"checkUriPermission(Uri,int,int,int) checkUriPermission(Uri,String,String,int,int,int) "
     u"checkCallingUriPermission(Uri,int) checkCallingOrSelfUriPermission(Uri,int) "
     u"enforceUriPermission(Uri,int,int,int,String) enforceUriPermission(Uri,String,String,int,int,int,String) "
     u"enforceCallingUriPermission(Uri,int,String) enforceCallingOrSelfUriPermission(Uri,int,String) "
     u"createPackageContext(String,int) createConfigurationContext(Configuration) createDisplayContext(Display) "
     u"createDeviceProtectedStorageContext() isDeviceProtectedStorage() isRestricted()"},

    {u"android.content.ContextWrapper", u"android.content.Context", u"attachBaseContext(Context) getBaseContext()"},

    {u"android.view.ContextThemeWrapper", u"android.content.ContextWrapper",
     u"applyOverrideConfiguration(Configuration) onApplyThemeResource(Theme,int,boolean)"},

    {u"android.app.Activity", u"android.view.ContextThemeWrapper",
     u"getIntent() setIntent(Intent) getApplication() isChild() getParent() getWindowManager() getWindow() "
     u"getLoaderManager() getCurrentFocus() onCreate(Bundle) onCreate(Bundle,PersistableBundle) "
     u"onRestoreInstanceState(Bundle) onRestoreInstanceState(Bundle,PersistableBundle) onPostCreate(Bundle) "
     u"onPostCreate(Bundle,PersistableBundle) onStart() onRestart() onStateNotSaved() onResume() onPostResume() "
     u"onLocalVoiceInteractionStarted() onLocalVoiceInteractionStopped() isVoiceInteraction() "
     u"isVoiceInteractionRoot() getVoiceInteractor() isLocalVoiceInteractionSupported() "
     u"startLocalVoiceInteraction(Bundle) stopLocalVoiceInteraction() onNewIntent(Intent) "
     u"onSaveInstanceState(Bundle) onSaveInstanceState(Bundle,PersistableBundle) onPause() onUserLeaveHint() "
     u"onCreateThumbnail(Bitmap,Canvas) onCreateDescription() onProvideAssistData(Bundle) "
     u"onProvideAssistContent(AssistContent) onProvideKeyboardShortcuts(List,Menu,int) "
     u"requestShowKeyboardShortcuts() dismissKeyboardShortcutsHelper() showAssist(Bundle) onStop() onDestroy() "
     u"reportFullyDrawn() onMultiWindowModeChanged(boolean) isInMultiWindowMode() "
     u"onPictureInPictureModeChanged(boolean) isInPictureInPictureMode() enterPictureInPictureMode() "
     u"onConfigurationChanged(Configuration) getChangingConfigurations() getLastNonConfigurationInstance() "
     u"onRetainNonConfigurationInstance() onLowMemory() onTrimMemory(int) getFragmentManager() "
     u"onAttachFragment(Fragment) managedQuery(Uri,String[],String,String[],String) startManagingCursor(Cursor) "
     u"stopManagingCursor(Cursor) findViewById(int) getActionBar() setActionBar(Toolbar) setContentView(int) "
     u"setContentView(View) setContentView(View,LayoutParams) addContentView(View,LayoutParams) "
     u"getContentTransitionManager() setContentTransitionManager(TransitionManager) getContentScene() "
     u"setFinishOnTouchOutside(boolean) setDefaultKeyMode(int) onKeyDown(int,KeyEvent) "
     u"onKeyLongPress(int,KeyEvent) onKeyUp(int,KeyEvent) onKeyMultiple(int,int,KeyEvent) onBackPressed() "
     u"onKeyShortcut(int,KeyEvent) onTouchEvent(MotionEvent) onTrackballEvent(MotionEvent) "
     u"onGenericMotionEvent(MotionEvent) onUserInteraction() onWindowAttributesChanged(LayoutParams) "
     u"onContentChanged() onWindowFocusChanged(boolean) onAttachedToWindow() onDetachedFromWindow() "
     u"hasWindowFocus() dispatchKeyEvent(KeyEvent) dispatchKeyShortcutEvent(KeyEvent) "
     u"dispatchTouchEvent(MotionEvent) dispatchTrackballEvent(MotionEvent) dispatchGenericMotionEvent(MotionEvent) "
     u"dispatchPopulateAccessibilityEvent(AccessibilityEvent) onCreatePanelView(int) onCreatePanelMenu(int,Menu) "
     u"onPreparePanel(int,View,Menu) onMenuOpened(int,Menu) onMenuItemSelected(int,MenuItem) "
     u"onPanelClosed(int,Menu) invalidateOptionsMenu() onCreateOptionsMenu(Menu) onPrepareOptionsMenu(Menu) "
     u"onOptionsItemSelected(MenuItem) onNavigateUp() onNavigateUpFromChild(Activity) "
     u"onCreateNavigateUpTaskStack(TaskStackBuilder) onPrepareNavigateUpTaskStack(TaskStackBuilder) "
     u"onOptionsMenuClosed(Menu) openOptionsMenu() closeOptionsMenu() "
     u"onCreateContextMenu(ContextMenu,View,ContextMenuInfo) registerForContextMenu(View) "
     u"unregisterForContextMenu(View) openContextMenu(View) closeContextMenu() onContextItemSelected(MenuItem) "
     u"onContextMenuClosed(Menu) onCreateDialog(int) onCreateDialog(int,Bundle) onPrepareDialog(int,Dialog) "
     u"onPrepareDialog(int,Dialog,Bundle) showDialog(int) showDialog(int,Bundle) dismissDialog(int) "
     u"removeDialog(int) onSearchRequested() onSearchRequested(SearchEvent) getSearchEvent() "
     u"startSearch(String,boolean,Bundle,boolean) triggerSearch(String,Bundle) takeKeyEvents(boolean) "
     u"requestWindowFeature(int) setFeatureDrawableResource(int,int) setFeatureDrawableUri(int,Uri) "
     u"setFeatureDrawable(int,Drawable) setFeatureDrawableAlpha(int,int) getLayoutInflater() getMenuInflater() "
     u"setTheme(int) onApplyThemeResource(Theme,int,boolean) requestPermissions(String[],int) "
     u"onRequestPermissionsResult(int,String[],int[]) shouldShowRequestPermissionRationale(String) "
     u"startActivityForResult(Intent,int) startActivityForResult(Intent,int,Bundle) isActivityTransitionRunning() "
     u"startIntentSenderForResult(IntentSender,int,Intent,int,int,int) "
     u"startIntentSenderForResult(IntentSender,int,Intent,int,int,int,Bundle) startActivity(Intent) "
     u"startActivity(Intent,Bundle) startActivities(Intent[]) startActivities(Intent[],Bundle) "
     u"startIntentSender(IntentSender,Intent,int,int,int) startIntentSender(IntentSender,Intent,int,int,int,Bundle) "
     u"startActivityIfNeeded(Intent,int) startActivityIfNeeded(Intent,int,Bundle) "
     u"startNextMatchingActivity(Intent) startNextMatchingActivity(Intent,Bundle) "
     u"startActivityFromChild(Activity,Intent,int) startActivityFromChild(Activity,Intent,int,Bundle) "
     u"startActivityFromFragment(Fragment,Intent,int) startActivityFromFragment(Fragment,Intent,int,Bundle) "
     u"startIntentSenderFromChild(Activity,IntentSender,int,Intent,int,int,int) "
     u"startIntentSenderFromChild(Activity,IntentSender,int,Intent,int,int,int,Bundle) "
     u"overridePendingTransition(int,int) setResult(int) setResult(int,Intent) getReferrer() onProvideReferrer() "
     u"getCallingPackage() getCallingActivity() setVisible(boolean) isFinishing() isDestroyed() "
     u"isChangingConfigurations() recreate() finish() finishAffinity() finishFromChild(Activity) "
     u"finishAfterTransition() finishActivity(int) finishActivityFromChild(Activity,int) finishAndRemoveTask() "
     u"releaseInstance() onActivityResult(int,int,Intent) onActivityReenter(int,Intent) "
     u"createPendingResult(int,Intent,int) setRequestedOrientation(int) getRequestedOrientation() getTaskId() "
     u"isTaskRoot() moveTaskToBack(boolean) getLocalClassName() getComponentName() getPreferences(int) "
     u"getSystemService(String) setTitle(CharSequence) setTitle(int) setTitleColor(int) getTitle() getTitleColor() "
     u"onTitleChanged(CharSequence,int) onChildTitleChanged(Activity,CharSequence) "
     u"setTaskDescription(TaskDescription) setProgressBarVisibility(boolean) "
     u"setProgressBarIndeterminateVisibility(boolean) setProgressBarIndeterminate(boolean) setProgress(int) "
     u"setSecondaryProgress(int) setVolumeControlStream(int) getVolumeControlStream() "
     u"setMediaController(MediaController) getMediaController() runOnUiThread(Runnable) "
     u"onCreateView(String,Context,AttributeSet) onCreateView(View,String,Context,AttributeSet) "
     u"dump(String,FileDescriptor,PrintWriter,String[]) isImmersive() requestVisibleBehind(boolean) "
     u"onVisibleBehindCanceled() onEnterAnimationComplete() setImmersive(boolean) setVrModeEnabled(boolean,ComponentName) "
     u"startActionMode(Callback) startActionMode(Callback,int) onWindowStartingActionMode(Callback) "
     u"onWindowStartingActionMode(Callback,int) onActionModeStarted(ActionMode) onActionModeFinished(ActionMode) "
     u"shouldUpRecreateTask(Intent) navigateUpTo(Intent) navigateUpToFromChild(Activity,Intent) "
     u"getParentActivityIntent() setEnterSharedElementCallback(SharedElementCallback) "
     u"setExitSharedElementCallback(SharedElementCallback) postponeEnterTransition() "
     u"startPostponedEnterTransition() requestDragAndDropPermissions(DragEvent) startLockTask() stopLockTask() "
     u"showLockTaskEscapeMessage()"},

    {u"android.view.View", u"java.lang.Object",
     u"getVerticalFadingEdgeLength() setFadingEdgeLength(int) getHorizontalFadingEdgeLength() "
     u"getVerticalScrollbarWidth() getHorizontalScrollbarHeight() setVerticalScrollbarPosition(int) "
     u"getVerticalScrollbarPosition() setScrollIndicators(int) setScrollIndicators(int,int) getScrollIndicators() "
     u"setOnScrollChangeListener(OnScrollChangeListener) setOnFocusChangeListener(OnFocusChangeListener) "
     u"addOnLayoutChangeListener(OnLayoutChangeListener) removeOnLayoutChangeListener(OnLayoutChangeListener) "
     u"addOnAttachStateChangeListener(OnAttachStateChangeListener) "
     u"removeOnAttachStateChangeListener(OnAttachStateChangeListener) getOnFocusChangeListener() "
     u"setOnClickListener(OnClickListener) hasOnClickListeners() setOnLongClickListener(OnLongClickListener) "
     u"setOnContextClickListener(OnContextClickListener) setOnCreateContextMenuListener(OnCreateContextMenuListener) "
     u"performClick() callOnClick() performLongClick() performLongClick(float,float) performContextClick() "
     u"performContextClick(float,float) showContextMenu() showContextMenu(float,float) startActionMode(Callback) "
     u"startActionMode(Callback,int) setOnKeyListener(OnKeyListener) setOnTouchListener(OnTouchListener) "
     u"setOnGenericMotionListener(OnGenericMotionListener) setOnHoverListener(OnHoverListener) "
     u"setOnDragListener(OnDragListener) requestRectangleOnScreen(Rect) requestRectangleOnScreen(Rect,boolean) "
     u"clearFocus() hasFocus() hasFocusable() onFocusChanged(boolean,int,Rect) sendAccessibilityEvent(int) "
     u"announceForAccessibility(CharSequence) sendAccessibilityEventUnchecked(AccessibilityEvent) "
     u"dispatchPopulateAccessibilityEvent(AccessibilityEvent) onPopulateAccessibilityEvent(AccessibilityEvent) "
     u"onInitializeAccessibilityEvent(AccessibilityEvent) createAccessibilityNodeInfo() "
     u"onInitializeAccessibilityNodeInfo(AccessibilityNodeInfo) getAccessibilityClassName() "
     u"onProvideStructure(ViewStructure) onProvideVirtualStructure(ViewStructure) "
     u"setAccessibilityDelegate(AccessibilityDelegate) getAccessibilityNodeProvider() getContentDescription() "
     u"setContentDescription(CharSequence) setAccessibilityTraversalBefore(int) getAccessibilityTraversalBefore() "
     u"setAccessibilityTraversalAfter(int) getAccessibilityTraversalAfter() getLabelFor() setLabelFor(int) "
     u"isFocused() findFocus() isScrollContainer() setScrollContainer(boolean) getDrawingCacheQuality() "
     u"setDrawingCacheQuality(int) getKeepScreenOn() setKeepScreenOn(boolean) getNextFocusLeftId() "
     u"setNextFocusLeftId(int) getNextFocusRightId() setNextFocusRightId(int) getNextFocusUpId() "
     u"setNextFocusUpId(int) getNextFocusDownId() setNextFocusDownId(int) getNextFocusForwardId() "
     u"setNextFocusForwardId(int) isShown() fitSystemWindows(Rect) onApplyWindowInsets(WindowInsets) "
     u"setOnApplyWindowInsetsListener(OnApplyWindowInsetsListener) dispatchApplyWindowInsets(WindowInsets) "
     u"getRootWindowInsets() computeSystemWindowInsets(WindowInsets,Rect) setFitsSystemWindows(boolean) "
     u"getFitsSystemWindows() requestFitSystemWindows() requestApplyInsets() getVisibility() setVisibility(int) "
     u"isEnabled() setEnabled(boolean) setFocusable(boolean) setFocusableInTouchMode(boolean) "
     u"setSoundEffectsEnabled(boolean) isSoundEffectsEnabled() setHapticFeedbackEnabled(boolean) "
     u"isHapticFeedbackEnabled() setLayoutDirection(int) getLayoutDirection() hasTransientState() "
     u"setHasTransientState(boolean) isAttachedToWindow() isLaidOut() setWillNotDraw(boolean) willNotDraw() "
     u"setWillNotCacheDrawing(boolean) willNotCacheDrawing() isClickable() setClickable(boolean) "
     u"isLongClickable() setLongClickable(boolean) isContextClickable() setContextClickable(boolean) "
     u"setPressed(boolean) dispatchSetPressed(boolean) isPressed() isSaveEnabled() setSaveEnabled(boolean) "
     u"getFilterTouchesWhenObscured() setFilterTouchesWhenObscured(boolean) isSaveFromParentEnabled() "
     u"setSaveFromParentEnabled(boolean) isFocusable() isFocusableInTouchMode() focusSearch(int) "
     u"dispatchUnhandledMove(View,int) getFocusables(int) addFocusables(ArrayList,int) "
     u"addFocusables(ArrayList,int,int) findViewsWithText(ArrayList,CharSequence,int) getTouchables() "
     u"addTouchables(ArrayList) isAccessibilityFocused() requestFocus() requestFocus(int) "
     u"requestFocus(int,Rect) requestFocusFromTouch() getImportantForAccessibility() "
     u"setAccessibilityLiveRegion(int) getAccessibilityLiveRegion() setImportantForAccessibility(int) "
     u"isImportantForAccessibility() getParentForAccessibility() addChildrenForAccessibility(ArrayList) "
     u"performAccessibilityAction(int,Bundle) isTemporarilyDetached() dispatchStartTemporaryDetach() "
     u"onStartTemporaryDetach() dispatchFinishTemporaryDetach() onFinishTemporaryDetach() getKeyDispatcherState() "
     u"dispatchKeyEventPreIme(KeyEvent) dispatchKeyEvent(KeyEvent) dispatchKeyShortcutEvent(KeyEvent) "
     u"dispatchTouchEvent(MotionEvent) onFilterTouchEventForSecurity(MotionEvent) "
     u"dispatchTrackballEvent(MotionEvent) dispatchGenericMotionEvent(MotionEvent) "
     u"dispatchHoverEvent(MotionEvent) dispatchGenericPointerEvent(MotionEvent) "
     u"dispatchGenericFocusedEvent(MotionEvent) dispatchWindowFocusChanged(boolean) "
     u"onWindowFocusChanged(boolean) hasWindowFocus() dispatchVisibilityChanged(View,int) "
     u"onVisibilityChanged(View,int) dispatchDisplayHint(int) onDisplayHint(int) "
     u"dispatchWindowVisibilityChanged(int) onWindowVisibilityChanged(int) getWindowVisibility() "
     u"getWindowVisibleDisplayFrame(Rect) dispatchConfigurationChanged(Configuration) "
     u"onConfigurationChanged(Configuration) isInTouchMode() getContext() onKeyPreIme(int,KeyEvent) "
     u"onKeyDown(int,KeyEvent) onKeyLongPress(int,KeyEvent) onKeyUp(int,KeyEvent) onKeyMultiple(int,int,KeyEvent) "
     u"onKeyShortcut(int,KeyEvent) onCheckIsTextEditor() onCreateInputConnection(EditorInfo) "
     u"checkInputConnectionProxy(View) createContextMenu(ContextMenu) getContextMenuInfo() "
     u"onCreateContextMenu(ContextMenu) onTrackballEvent(MotionEvent) onGenericMotionEvent(MotionEvent) "
     u"onHoverEvent(MotionEvent) isHovered() setHovered(boolean) onHoverChanged(boolean) "
     u"onResolvePointerIcon(MotionEvent,int) onTouchEvent(MotionEvent) cancelLongPress() "
     u"setTouchDelegate(TouchDelegate) getTouchDelegate() requestUnbufferedDispatch(MotionEvent) "
     u"bringToFront() onScrollChanged(int,int,int,int) onSizeChanged(int,int,int,int) "
     u"dispatchDraw(Canvas) getParent() setScrollX(int) setScrollY(int) getScrollX() getScrollY() getWidth() "
     u"getHeight() getDrawingRect(Rect) getMeasuredWidth() getMeasuredWidthAndState() getMeasuredHeight() "
     u"getMeasuredHeightAndState() getMeasuredState() getMatrix() getCameraDistance() setCameraDistance(float) "
     u"getRotation() setRotation(float) getRotationY() setRotationY(float) getRotationX() setRotationX(float) "
     u"getScaleX() setScaleX(float) getScaleY() setScaleY(float) getPivotX() setPivotX(float) getPivotY() "
     u"setPivotY(float) getAlpha() forceHasOverlappingRendering(boolean) getHasOverlappingRendering() "
     u"hasOverlappingRendering() setAlpha(float) getTop() setTop(int) getBottom() isDirty() setBottom(int) "
     u"getLeft() setLeft(int) getRight() setRight(int) getX() setX(float) getY() setY(float) getZ() setZ(float) "
     u"getElevation() setElevation(float) getTranslationX() setTranslationX(float) getTranslationY() "
     u"setTranslationY(float) getTranslationZ() setTranslationZ(float) getAnimationMatrix() "
     u"setAnimationMatrix(Matrix) getStateListAnimator() setStateListAnimator(StateListAnimator) "
     u"getClipToOutline() setClipToOutline(boolean) setOutlineProvider(ViewOutlineProvider) "
     u"getOutlineProvider() invalidateOutline() getHitRect(Rect) getFocusedRect(Rect) "
     u"getGlobalVisibleRect(Rect,Point) getGlobalVisibleRect(Rect) getLocalVisibleRect(Rect) "
     u"offsetTopAndBottom(int) offsetLeftAndRight(int) getLayoutParams() setLayoutParams(LayoutParams) "
     u"resolveLayoutParams() scrollTo(int,int) scrollBy(int,int) awakenScrollBars() awakenScrollBars(int) "
     u"awakenScrollBars(int,boolean) invalidate(Rect) invalidate(int,int,int,int) invalidate() "
     u"isOpaque() getHandler() post(Runnable) postDelayed(Runnable,long) postOnAnimation(Runnable) "
     u"postOnAnimationDelayed(Runnable,long) removeCallbacks(Runnable) postInvalidate() "
     u"postInvalidate(int,int,int,int) postInvalidateDelayed(long) postInvalidateDelayed(long,int,int,int,int) "
     u"postInvalidateOnAnimation() postInvalidateOnAnimation(int,int,int,int) computeScroll() "
     u"isHorizontalFadingEdgeEnabled() setHorizontalFadingEdgeEnabled(boolean) isVerticalFadingEdgeEnabled() "
     u"setVerticalFadingEdgeEnabled(boolean) getTopFadingEdgeStrength() getBottomFadingEdgeStrength() "
     u"getLeftFadingEdgeStrength() getRightFadingEdgeStrength() isHorizontalScrollBarEnabled() "
     u"setHorizontalScrollBarEnabled(boolean) isVerticalScrollBarEnabled() setVerticalScrollBarEnabled(boolean) "
     u"setScrollbarFadingEnabled(boolean) isScrollbarFadingEnabled() getScrollBarDefaultDelayBeforeFade() "
     u"setScrollBarDefaultDelayBeforeFade(int) getScrollBarFadeDuration() setScrollBarFadeDuration(int) "
     u"getScrollBarSize() setScrollBarSize(int) setScrollBarStyle(int) getScrollBarStyle() "
     u"computeHorizontalScrollRange() computeHorizontalScrollOffset() computeHorizontalScrollExtent() "
     u"computeVerticalScrollRange() computeVerticalScrollOffset() computeVerticalScrollExtent() "
     u"canScrollHorizontally(int) canScrollVertically(int) onDrawScrollBars(Canvas) onDraw(Canvas) "
     u"onAttachedToWindow() onScreenStateChanged(int) onRtlPropertiesChanged(int) canResolveLayoutDirection() "
     u"isLayoutDirectionResolved() onDetachedFromWindow() getWindowToken() getWindowId() "
     u"getApplicationWindowToken() getDisplay() onCancelPendingInputEvents() saveHierarchyState(SparseArray) "
     u"dispatchSaveInstanceState(SparseArray) onSaveInstanceState() restoreHierarchyState(SparseArray) "
     u"dispatchRestoreInstanceState(SparseArray) onRestoreInstanceState(Parcelable) getDrawingTime() "
     u"setDuplicateParentStateEnabled(boolean) isDuplicateParentStateEnabled() setLayerType(int,Paint) "
     u"setLayerPaint(Paint) getLayerType() buildLayer() setDrawingCacheEnabled(boolean) "
     u"isDrawingCacheEnabled() getDrawingCache() getDrawingCache(boolean) destroyDrawingCache() "
     u"setDrawingCacheBackgroundColor(int) getDrawingCacheBackgroundColor() buildDrawingCache() "
     u"buildDrawingCache(boolean) isInEditMode() isPaddingOffsetRequired() getLeftPaddingOffset() "
     u"getRightPaddingOffset() getTopPaddingOffset() getBottomPaddingOffset() isHardwareAccelerated() "
     u"setClipBounds(Rect) getClipBounds() draw(Canvas) getSolidColor() onFinishInflate() isLayoutRequested() "
     u"layout(int,int,int,int) onLayout(boolean,int,int,int,int) "
     u"getResources() invalidateDrawable(Drawable) scheduleDrawable(Drawable,Runnable,long) "
     u"unscheduleDrawable(Drawable,Runnable) unscheduleDrawable(Drawable) verifyDrawable(Drawable) "
     u"drawableStateChanged() drawableHotspotChanged(float,float) dispatchDrawableHotspotChanged(float,float) "
     u"refreshDrawableState() getDrawableState() onCreateDrawableState(int) mergeDrawableStates(int[],int[]) "
     u"jumpDrawablesToCurrentState() setBackgroundColor(int) setBackgroundResource(int) "
     u"setBackground(Drawable) setBackgroundDrawable(Drawable) getBackground() setBackgroundTintList(ColorStateList) "
     u"getBackgroundTintList() setBackgroundTintMode(Mode) getBackgroundTintMode() getForeground() "
     u"setForeground(Drawable) getForegroundGravity() setForegroundGravity(int) "
     u"setForegroundTintList(ColorStateList) getForegroundTintList() setForegroundTintMode(Mode) "
     u"getForegroundTintMode() onDrawForeground(Canvas) setPadding(int,int,int,int) "
     u"setPaddingRelative(int,int,int,int) getPaddingTop() getPaddingBottom() getPaddingLeft() "
     u"getPaddingStart() getPaddingRight() getPaddingEnd() isPaddingRelative() setSelected(boolean) "
     u"dispatchSetSelected(boolean) isSelected() setActivated(boolean) dispatchSetActivated(boolean) "
     u"isActivated() getViewTreeObserver() getRootView() getLocationOnScreen(int[]) getLocationInWindow(int[]) "
     u"findViewById(int) findViewWithTag(Object) setId(int) getId() getTag() setTag(Object) getTag(int) "
     u"setTag(int,Object) getBaseline() isInLayout() requestLayout() forceLayout() measure(int,int) "
     u"onMeasure(int,int) setMeasuredDimension(int,int) combineMeasuredStates(int,int) resolveSize(int,int) "
     u"resolveSizeAndState(int,int,int) getDefaultSize(int,int) getSuggestedMinimumHeight() "
     u"getSuggestedMinimumWidth() getMinimumHeight() setMinimumHeight(int) getMinimumWidth() "
     u"setMinimumWidth(int) getAnimation() startAnimation(Animation) clearAnimation() setAnimation(Animation) "
     u"onAnimationStart() onAnimationEnd() onSetAlpha(int) playSoundEffect(int) performHapticFeedback(int) "
     u"performHapticFeedback(int,int) setSystemUiVisibility(int) getSystemUiVisibility() "
     u"getWindowSystemUiVisibility() onWindowSystemUiVisibilityChanged(int) "
     u"dispatchWindowSystemUiVisiblityChanged(int) "
     u"setOnSystemUiVisibilityChangeListener(OnSystemUiVisibilityChangeListener) "
     u"dispatchSystemUiVisibilityChanged(int) startDrag(ClipData,DragShadowBuilder,Object,int) "
     u"startDragAndDrop(ClipData,DragShadowBuilder,Object,int) cancelDragAndDrop() "
     u"updateDragShadow(DragShadowBuilder) onDragEvent(DragEvent) dispatchDragEvent(DragEvent) "
     u"onCloseSystemDialogs(String) getOverScrollMode() setOverScrollMode(int) "
     u"setNestedScrollingEnabled(boolean) isNestedScrollingEnabled() startNestedScroll(int) stopNestedScroll() "
     u"hasNestedScrollingParent() dispatchNestedScroll(int,int,int,int,int[]) "
     u"dispatchNestedPreScroll(int,int,int[],int[]) dispatchNestedFling(float,float,boolean) "
     u"dispatchNestedPreFling(float,float) setTextDirection(int) getTextDirection() canResolveTextDirection() "
     u"isTextDirectionResolved() setTextAlignment(int) getTextAlignment() canResolveTextAlignment() "
     u"isTextAlignmentResolved() generateViewId() onResolvePointerIcon(MotionEvent,int) "
     u"setPointerIcon(PointerIcon) getPointerIcon() setTransitionName(String) getTransitionName() "
     u"animate() overScrollBy(int,int,int,int,int,int,int,int,boolean) onOverScrolled(int,int,boolean,boolean) "
     u"inflate(Context,int,ViewGroup) setRevealOnFocusHint(boolean) getRevealOnFocusHint() "
     u"getLayoutDirection() resolveLayoutDirection() onVisibilityAggregated(boolean) isScrollbarFadingEnabled() "
     u"setVerticalScrollbarPosition(int) onProvideVirtualStructure(ViewStructure) "
     u"getAccessibilityLiveRegion()"},

    {u"android.view.ViewGroup", u"android.view.View",
     u"getDescendantFocusability() setDescendantFocusability(int) requestChildFocus(View,View) "
     u"focusableViewAvailable(View) showContextMenuForChild(View) showContextMenuForChild(View,float,float) "
     u"startActionModeForChild(View,Callback) startActionModeForChild(View,Callback,int) "
     u"focusSearch(View,int) requestChildRectangleOnScreen(View,Rect,boolean) "
     u"requestSendAccessibilityEvent(View,AccessibilityEvent) "
     u"onRequestSendAccessibilityEvent(View,AccessibilityEvent) childHasTransientStateChanged(View,boolean) "
     u"getFocusedChild() onRequestFocusInDescendants(int,Rect) setTouchscreenBlocksFocus(boolean) "
     u"getTouchscreenBlocksFocus() addStatesFromChildren() setAddStatesFromChildren(boolean) "
     u"childDrawableStateChanged(View) requestDisallowInterceptTouchEvent(boolean) "
     u"onInterceptTouchEvent(MotionEvent) onInterceptHoverEvent(MotionEvent) "
     u"dispatchHoverEvent(MotionEvent) onRequestSendAccessibilityEvent(View,AccessibilityEvent) "
     u"setMotionEventSplittingEnabled(boolean) isMotionEventSplittingEnabled() isTransitionGroup() "
     u"setTransitionGroup(boolean) setClipChildren(boolean) getClipChildren() setClipToPadding(boolean) "
     u"getClipToPadding() dispatchSetSelected(boolean) dispatchSetActivated(boolean) "
     u"dispatchSetPressed(boolean) addView(View) addView(View,int) addView(View,int,int) "
     u"addView(View,LayoutParams) addView(View,int,LayoutParams) updateViewLayout(View,LayoutParams) "
     u"checkLayoutParams(LayoutParams) setOnHierarchyChangeListener(OnHierarchyChangeListener) "
     u"onViewAdded(View) onViewRemoved(View) addViewInLayout(View,int,LayoutParams) "
     u"addViewInLayout(View,int,LayoutParams,boolean) cleanupLayoutState(View) attachLayoutAnimationParameters(View,LayoutParams,int,int) "
     u"removeView(View) removeViewInLayout(View) removeViewsInLayout(int,int) removeViewAt(int) "
     u"removeViews(int,int) setLayoutTransition(LayoutTransition) getLayoutTransition() removeAllViews() "
     u"removeAllViewsInLayout() removeDetachedView(View,boolean) attachViewToParent(View,int,LayoutParams) "
     u"detachViewFromParent(View) detachViewFromParent(int) detachViewsFromParent(int,int) "
     u"detachAllViewsFromParent() invalidateChild(View,Rect) invalidateChildInParent(int[],Rect) "
     u"offsetDescendantRectToMyCoords(View,Rect) offsetRectIntoDescendantCoords(View,Rect) "
     u"getChildVisibleRect(View,Rect,Point) layout(int,int,int,int) onLayout(boolean,int,int,int,int) "
     u"canAnimate() startLayoutAnimation() scheduleLayoutAnimation() setLayoutAnimation(LayoutAnimationController) "
     u"getLayoutAnimation() isAnimationCacheEnabled() setAnimationCacheEnabled(boolean) "
     u"isAlwaysDrawnWithCacheEnabled() setAlwaysDrawnWithCacheEnabled(boolean) isChildrenDrawnWithCacheEnabled() "
     u"setChildrenDrawnWithCacheEnabled(boolean) isChildrenDrawingOrderEnabled() "
     u"setChildrenDrawingOrderEnabled(boolean) getChildDrawingOrder(int,int) getPersistentDrawingCache() "
     u"setPersistentDrawingCache(int) getLayoutMode() setLayoutMode(int) generateLayoutParams(AttributeSet) "
     u"generateLayoutParams(LayoutParams) generateDefaultLayoutParams() debug(int) indexOfChild(View) "
     u"getChildCount() getChildAt(int) measureChildren(int,int) measureChild(View,int,int) "
     u"measureChildWithMargins(View,int,int,int,int) getChildMeasureSpec(int,int,int) clearDisappearingChildren() "
     u"startViewTransition(View) endViewTransition(View) suppressLayout(boolean) isLayoutSuppressed() "
     u"gatherTransparentRegion(Region) recomputeViewAttributes(View) bringChildToFront(View) "
     u"getLayoutAnimationListener() setLayoutAnimationListener(AnimationListener) drawChild(Canvas,View,long) "
     u"onCreateDrawableState(int) setAddStatesFromChildren(boolean) "
     u"onStartNestedScroll(View,View,int) onNestedScrollAccepted(View,View,int) onStopNestedScroll(View) "
     u"onNestedScroll(View,int,int,int,int) onNestedPreScroll(View,int,int,int[]) "
     u"onNestedFling(View,float,float,boolean) onNestedPreFling(View,float,float) getNestedScrollAxes() "
     u"shouldDelayChildPressedState() notifySubtreeAccessibilityStateChanged(View,View,int) "
     u"onNestedPrePerformAccessibilityAction(View,int,Bundle) dispatchFreezeSelfOnly(SparseArray) "
     u"dispatchThawSelfOnly(SparseArray) setStaticTransformationsEnabled(boolean) "
     u"getChildStaticTransformation(View,Transformation) getOverlay() getClipChildren()"},

    {u"android.widget.TextView", u"android.view.View",
     u"setTypeface(Typeface,int) setTypeface(Typeface) getTypeface() "
     u"getText() length() getEditableText() getLineHeight() getLayout() getKeyListener() setKeyListener(KeyListener) "
     u"getMovementMethod() setMovementMethod(MovementMethod) getTransformationMethod() "
     u"setTransformationMethod(TransformationMethod) getCompoundPaddingTop() getCompoundPaddingBottom() "
     u"getCompoundPaddingLeft() getCompoundPaddingRight() getCompoundPaddingStart() getCompoundPaddingEnd() "
     u"getExtendedPaddingTop() getExtendedPaddingBottom() getTotalPaddingLeft() getTotalPaddingRight() "
     u"getTotalPaddingStart() getTotalPaddingEnd() getTotalPaddingTop() getTotalPaddingBottom() "
     u"setCompoundDrawables(Drawable,Drawable,Drawable,Drawable) "
     u"setCompoundDrawablesWithIntrinsicBounds(int,int,int,int) "
     u"setCompoundDrawablesWithIntrinsicBounds(Drawable,Drawable,Drawable,Drawable) "
     u"setCompoundDrawablesRelative(Drawable,Drawable,Drawable,Drawable) "
     u"setCompoundDrawablesRelativeWithIntrinsicBounds(int,int,int,int) "
     u"setCompoundDrawablesRelativeWithIntrinsicBounds(Drawable,Drawable,Drawable,Drawable) "
     u"getCompoundDrawables() getCompoundDrawablesRelative() setCompoundDrawablePadding(int) "
     u"getCompoundDrawablePadding() setCompoundDrawableTintList(ColorStateList) getCompoundDrawableTintList() "
     u"setCompoundDrawableTintMode(Mode) getCompoundDrawableTintMode() setPadding(int,int,int,int) "
     u"setPaddingRelative(int,int,int,int) getAutoLinkMask() setTextAppearance(int) "
     u"setTextAppearance(Context,int) getTextLocale() getTextLocales() setTextLocale(Locale) "
     u"setTextLocales(LocaleList) getTextSize() setTextSize(float) setTextSize(int,float) getTextScaleX() "
     u"setTextScaleX(float) getPaintFlags() setPaintFlags(int) setHorizontallyScrolling(boolean) "
     u"setMinLines(int) getMinLines() setMinHeight(int) getMinHeight() setMaxLines(int) getMaxLines() "
     u"setMaxHeight(int) getMaxHeight() setLines(int) setHeight(int) setMinEms(int) getMinEms() "
     u"setMinWidth(int) getMinWidth() setMaxEms(int) getMaxEms() setMaxWidth(int) getMaxWidth() setEms(int) "
     u"setWidth(int) setLineSpacing(float,float) getLineSpacingMultiplier() getLineSpacingExtra() "
     u"append(CharSequence) append(CharSequence,int,int) setTextColor(int) setTextColor(ColorStateList) "
     u"getTextColors() getCurrentTextColor() setHighlightColor(int) getHighlightColor() "
     u"setShowSoftInputOnFocus(boolean) getShowSoftInputOnFocus() setShadowLayer(float,float,float,int) "
     u"getShadowRadius() getShadowDx() getShadowDy() getShadowColor() getPaint() setAutoLinkMask(int) "
     u"setLinksClickable(boolean) getLinksClickable() getUrls() setHintTextColor(int) "
     u"setHintTextColor(ColorStateList) getHintTextColors() getCurrentHintTextColor() setLinkTextColor(int) "
     u"setLinkTextColor(ColorStateList) getLinkTextColors() setGravity(int) getGravity() "
     u"setIncludeFontPadding(boolean) getIncludeFontPadding() setFreezesText(boolean) getFreezesText() "
     u"setEditableFactory(Factory) setSpannableFactory(Factory) setText(CharSequence) "
     u"setText(CharSequence,BufferType) setText(char[],int,int) setTextKeepState(CharSequence) "
     u"setTextKeepState(CharSequence,BufferType) setText(int) setText(int,BufferType) setHint(CharSequence) "
     u"setHint(int) getHint() setInputType(int) getInputType() setRawInputType(int) setImeOptions(int) "
     u"getImeOptions() setImeActionLabel(CharSequence,int) getImeActionLabel() getImeActionId() "
     u"setOnEditorActionListener(OnEditorActionListener) onEditorAction(int) setPrivateImeOptions(String) "
     u"getPrivateImeOptions() setInputExtras(int) getInputExtras(boolean) setImeHintLocales(LocaleList) "
     u"getImeHintLocales() getError() setError(CharSequence) setError(CharSequence,Drawable) "
     u"setFrame(int,int,int,int) setFilters(InputFilter[]) getFilters() getSelectionStart() getSelectionEnd() "
     u"hasSelection() setSingleLine() setAllCaps(boolean) setSingleLine(boolean) setEllipsize(TruncateAt) "
     u"setMarqueeRepeatLimit(int) getMarqueeRepeatLimit() getEllipsize() setSelectAllOnFocus(boolean) "
     u"setCursorVisible(boolean) isCursorVisible() onTextChanged(CharSequence,int,int,int) "
     u"onSelectionChanged(int,int) addTextChangedListener(TextWatcher) removeTextChangedListener(TextWatcher) "
     u"clearComposingText() isInputMethodTarget() onTextContextMenuItem(int) getLineCount() "
     u"getLineBounds(int,Rect) extractText(ExtractedTextRequest,ExtractedText) setExtractedText(ExtractedText) "
     u"onCommitCompletion(CompletionInfo) onCommitCorrection(CorrectionInfo) beginBatchEdit() endBatchEdit() "
     u"onBeginBatchEdit() onEndBatchEdit() onPrivateIMECommand(String,Bundle) setTextIsSelectable(boolean) "
     u"isTextSelectable() getHyphenationFrequency() setHyphenationFrequency(int) getBreakStrategy() "
     u"setBreakStrategy(int) getLetterSpacing() setLetterSpacing(float) getFontFeatureSettings() "
     u"setFontFeatureSettings(String) getOffsetForPosition(float,float) isSuggestionsEnabled() "
     u"setCustomSelectionActionModeCallback(Callback) getCustomSelectionActionModeCallback() "
     u"setCustomInsertionActionModeCallback(Callback) getCustomInsertionActionModeCallback() "
     u"getAccessibilityClassName() didTouchFocusSelect() moveCursorToVisibleOffset() bringPointIntoView(int) "
     u"getDefaultEditable() getDefaultMovementMethod() getSelectionStart() onPreDraw() isTextSelectable() "
     u"setElegantTextHeight(boolean) getTotalPaddingLeft()"},

    {u"android.widget.Button", u"android.widget.TextView", u"getAccessibilityClassName() onResolvePointerIcon(MotionEvent,int)"},

    {u"android.widget.EditText", u"android.widget.TextView",
     u"getText() setText(CharSequence,BufferType) setSelection(int,int) setSelection(int) selectAll() "
     u"extendSelection(int) setEllipsize(TruncateAt) getAccessibilityClassName() getFreezesText() "
     u"getDefaultEditable() getDefaultMovementMethod()"},

    {u"android.widget.ImageView", u"android.view.View",
     u"setImageResource(int) setImageURI(Uri) setImageDrawable(Drawable) setImageIcon(Icon) "
     u"setImageBitmap(Bitmap) setImageTintList(ColorStateList) getImageTintList() setImageTintMode(Mode) "
     u"getImageTintMode() setImageState(int[],boolean) setImageLevel(int) setScaleType(ScaleType) getScaleType() "
     u"getImageMatrix() setImageMatrix(Matrix) getCropToPadding() setCropToPadding(boolean) setMaxWidth(int) "
     u"getMaxWidth() setMaxHeight(int) getMaxHeight() getDrawable() setAdjustViewBounds(boolean) "
     u"getAdjustViewBounds() setBaseline(int) setBaselineAlignBottom(boolean) getBaselineAlignBottom() "
     u"setColorFilter(int,Mode) setColorFilter(int) clearColorFilter() setColorFilter(ColorFilter) "
     u"getColorFilter() setImageAlpha(int) getImageAlpha() setAlpha(int) isOpaque() animateTransform(Matrix) "
     u"setFrame(int,int,int,int)"},

    {u"android.widget.LinearLayout", u"android.view.ViewGroup",
     u"setShowDividers(int) getShowDividers() getDividerDrawable() setDividerDrawable(Drawable) "
     u"setDividerPadding(int) getDividerPadding() getDividerWidth() isBaselineAligned() "
     u"setBaselineAligned(boolean) isMeasureWithLargestChildEnabled() setMeasureWithLargestChildEnabled(boolean) "
     u"getBaselineAlignedChildIndex() setBaselineAlignedChildIndex(int) getWeightSum() setWeightSum(float) "
     u"setOrientation(int) getOrientation() setGravity(int) setHorizontalGravity(int) setVerticalGravity(int) "
     u"generateLayoutParams(AttributeSet) generateDefaultLayoutParams() generateLayoutParams(LayoutParams) "
     u"checkLayoutParams(LayoutParams) getAccessibilityClassName() onMeasure(int,int) "
     u"onLayout(boolean,int,int,int,int) onDraw(Canvas) getBaseline() shouldDelayChildPressedState()"},

    {u"android.widget.FrameLayout", u"android.view.ViewGroup",
     u"setForegroundGravity(int) setMeasureAllChildren(boolean) getConsiderGoneChildrenWhenMeasuring() "
     u"getMeasureAllChildren() generateLayoutParams(AttributeSet) generateDefaultLayoutParams() "
     u"generateLayoutParams(LayoutParams) checkLayoutParams(LayoutParams) shouldDelayChildPressedState() "
     u"getAccessibilityClassName() onMeasure(int,int) onLayout(boolean,int,int,int,int)"},
};

// A linear search over the 13 entries, returning the first whose full name or simple name equals
// the given text exactly. Case matters and nothing is trimmed. Returns null for a name not in the
// table.
const ANDROID_API_CLASS* FindClass(const std::u16string& name) {
    for (const ANDROID_API_CLASS& c : kAndroidApi) {
        // A new string is built for each entry on every call.
        const std::u16string full = c.name;
        // rfind finds the last dot, so for "android.widget.Button" the simple name is "Button".
        // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole name is compared;
        // every name here has a dot. The test is equality, not a prefix, so "View" matches
        // android.view.View and not android.view.ViewGroup.
        if (full == name || full.substr(full.rfind(u'.') + 1) == name) return &c;
    }
    // Null makes gAndroidApiMethods report false for the requested class, or ends the superclass
    // walk when the name came from a superclass field.
    return nullptr;
}

// Parses one methods text into signatures and appends them to out in the order written, never
// clearing out. For "wait() wait(long) wait(long,int)" it yields wait with no parameters, wait
// with "long", and wait with "long" and "int". Each entry is read from its first non-blank
// character up to '(' as the name, then up to the next ')' as the parameter list.
void AppendMethods(const char16_t* text, std::vector<JAVA_METHOD_SIGNATURE>& out) {
    // The text is copied into a std::u16string so that its find and substr calls can do the
    // scanning.
    const std::u16string all = text;
    // The loop has no step in its header; each pass consumes exactly one "name(...)" entry and
    // moves at past its ')'.
    for (size_t at = 0; at < all.size();) {
        while (at < all.size() && all[at] == u' ') ++at;
        // Leading blanks were skipped just above, so the name starts at at. When only blanks
        // remain after the last entry, no '(' is found and the loop ends at the check below, which
        // is how the end of a list is handled.
        const size_t open = all.find(u'(', at);
        // A fragment with no '(' ends the parse; nothing after it is read.
        if (open == std::u16string::npos) break;
        // Parameter types hold no parentheses, so the first ')' after the '(' closes this entry's
        // list.
        const size_t close = all.find(u')', open);
        // A fresh signature for each entry: its name and parameters start empty and are filled in
        // below.
        JAVA_METHOD_SIGNATURE signature;
        // For "getString(int,Object[])", at points at 'g' and open at '(', giving "getString".
        signature.name = all.substr(at, open - at);
        // p walks the text between the parentheses one parameter at a time. For "()", open + 1
        // equals close, so the body never runs and the signature has no parameters.
        for (size_t p = open + 1; p < close;) {
            size_t end = all.find(u',', p);
            // A comma past the ')' belongs to a later entry, and no comma at all means there is no
            // later parameter; in both cases this parameter ends at the ')'. In "wait(long,int)
            // hashCode()", "long" ends at its comma, while "int" ends at the ')' because the next
            // comma, if any, lies beyond it.
            if (end == std::u16string::npos || end > close) end = close;
            // The parameter text is kept exactly as written, array brackets included.
            signature.parameters.push_back(all.substr(p, end - p));
            // Steps past the comma. After the last parameter end is close, so p becomes close + 1
            // and the loop stops.
            p = end + 1;
        }
        // Moved because the local signature is not used again.
        out.push_back(std::move(signature));
        // Continues right after the ')', where a blank or the end of the text follows.
        at = close + 1;
    }
}

}  // namespace

// Fills out with the methods of java_class and of each class above it in the table's chain, the
// class's own first and Object's last, appending to whatever out already holds. Returns false,
// leaving out unchanged, when java_class is not in the table, and true otherwise. For "Button" it
// appends Button's 2 methods, then those of TextView and View, then Object's 11. A method that
// several classes of the chain declare appears once for each of them.
bool gAndroidApiMethods(const std::u16string& java_class, std::vector<JAVA_METHOD_SIGNATURE>& out) {
    // each class's methods read once, by the table's order
    static const std::vector<std::vector<JAVA_METHOD_SIGNATURE>> kRead = [] {
        // The parse runs on the first call only. As a function-local static, kRead is initialised
        // once even if several threads make that first call together, and later calls only index
        // into the result.
        std::vector<std::vector<JAVA_METHOD_SIGNATURE>> read;
        // One inner vector per table entry, pushed in table order, so index i of read holds the
        // methods of kAndroidApi[i]; the pointer arithmetic below depends on this.
        for (const ANDROID_API_CLASS& c : kAndroidApi) {
            // The slot is created before filling back(), so a class whose method text yields
            // nothing still keeps its slot and the indexes stay aligned.
            read.emplace_back();
            AppendMethods(c.methods, read.back());
        }
        return read;
    }();
    // The requested class itself; a simple name works here, while the superclass names followed
    // later are full names.
    const ANDROID_API_CLASS* c = FindClass(java_class);
    // An unknown class appends nothing.
    if (!c) return false;
    // The walk starts at the class and climbs one superclass per step. It stops at an entry with a
    // null superclass or at an unknown superclass name. The limit of 16 steps stops the loop even
    // if superclass names ever formed a cycle; the deepest chain in the table has five entries, so
    // that chain never reaches the limit.
    for (int depth = 0; c && depth < 16; ++depth) {
        // c points into kAndroidApi, so c - kAndroidApi is its index, which matches the slot
        // filled for that entry when kRead was built.
        const std::vector<JAVA_METHOD_SIGNATURE>& methods = kRead[size_t(c - kAndroidApi)];
        // Copies are appended, so kRead stays unchanged for later calls.
        out.insert(out.end(), methods.begin(), methods.end());
        // Object's null superclass ends the walk right after its methods are added.
        c = c->superclass ? FindClass(c->superclass) : nullptr;
    }
    // True once the class was found, whatever the chain added.
    return true;
}
